#pragma once
// The content database: everything under content/ loaded and checked at start-up.
//
//   content/project.json        {"scenes": ["scenes/sandbox.json", ...]}   build index = position
//   content/data/**/*.json      one data asset each, named after its file
//   content/templates/**/*.json object trees (prototypes), instantiated by scenes and code
//   content/scenes/*.json       the scenes named in project.json
//
// Load checks all of it and either returns the database or every error found (file, JSON path,
// what is wrong); the game prints them and refuses to start. The format is described in
// docs/content-format.md.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/content_error.h"
#include "platform/content/data_asset.h"
#include "platform/content/template_ref.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace em {

class ContentDatabase;

namespace detail {
class ContentLoader;
}

/// A scene file turned into prototype trees, waiting to be instantiated by a scene load.
struct ContentScene {
    std::string name;                      // its "name": what LoadScene(name) takes
    std::string file;                      // "scenes/sandbox.json"
    int buildIndex = -1;                   // position in project.json
    std::vector<const GameObject*> roots;  // top-level prototypes, in file order
};

/// Either a database or the errors that stopped it.
struct LoadResult {
    std::unique_ptr<ContentDatabase> database;  // null when errors is not empty
    std::vector<ContentError> errors;           // in the order they were found

    bool Ok() const { return database != nullptr; }
    /// Every error on its own line.
    std::string FormatErrors() const;
};

class ContentDatabase {
  public:
    /// Loads and checks the content folder. On success the data assets are installed in the
    /// AssetRegistry and have had OnAssetEnable; they stay until the database is destroyed.
    static LoadResult Load(const std::filesystem::path& contentRoot);
    /// Loads one more file, given as `text`, beside a database loaded already, without reading
    /// anything else: `key` is where it would stand in the content folder ("scenes/x.json",
    /// "templates/levels/level1.json", "data/game/Money.json") and says what it is. Its links
    /// reach `base`'s templates and assets (a file of the same key or asset name stands in for
    /// the one in `base` only for the new file's own links). The result holds only what the
    /// file made: its scene (build index 0), its templates or its asset, checked as Load checks
    /// them but not installed in the AssetRegistry. `base` must outlive it. For tools that try
    /// many versions of one file, such as the content fuzzer.
    static LoadResult LoadBeside(const ContentDatabase& base, std::string_view key,
                                 std::string_view text);

    ~ContentDatabase();
    ContentDatabase(const ContentDatabase&) = delete;
    ContentDatabase& operator=(const ContentDatabase&) = delete;

    const std::filesystem::path& Root() const { return root_; }

    // Templates ---------------------------------------------------------------------------
    /// A link to the template loaded from `path` ("templates/gem.json"); empty when none.
    TemplateRef Template(std::string_view path) const;
    /// Every loaded template file, sorted.
    std::vector<std::string> TemplatePaths() const;
    /// The storage scene holding every prototype; never active, nothing in it ever runs.
    const Scene& Storage() const { return *storage_; }

    // Scenes ------------------------------------------------------------------------------
    int SceneCount() const { return static_cast<int>(scenes_.size()); }
    /// The scene at a build index, or nullptr.
    const ContentScene* SceneAt(int buildIndex) const;
    /// Build index of the scene called `name`, or -1.
    int SceneIndex(std::string_view name) const;

    // Data assets -------------------------------------------------------------------------
    /// Every asset, in name order; owned by this database.
    const std::vector<DataAsset*>& Assets() const { return assetList_; }
    DataAsset* FindAsset(std::string_view name) const;

  private:
    friend class detail::ContentLoader;
    ContentDatabase();

    std::filesystem::path root_;
    std::unique_ptr<Scene> storage_;
    std::map<std::string, std::shared_ptr<TemplateRef::Cell>, std::less<>> templates_;
    std::vector<ContentScene> scenes_;
    std::vector<std::unique_ptr<DataAsset>> assets_;  // name order
    std::vector<DataAsset*> assetList_;               // the same, as handed to the registry
    bool installed_ = false;
};

}  // namespace em
