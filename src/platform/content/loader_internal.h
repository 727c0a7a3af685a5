#pragma once
// Inner parts of the content loader, shared by content_loader.cpp (files, data assets, the order
// of loading) and tree_builder.cpp (object trees, overrides, references). Not for game code.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/codec.h"
#include "platform/content/content_loader.h"
#include "platform/content/reflection.h"

namespace em::detail {

enum class FileKind { Asset, Template, Scene };

class ContentLoader;

/// Reads one content file. Knows the file's top-level objects and holds its object references
/// until the whole file is built.
class FileReader final : public ReadContext {
  public:
    FileReader(ContentLoader& loader, std::string file, FileKind kind);

    DataAsset* FindAsset(std::string_view name) override;
    void DeferRef(std::string path, RefResolver resolve) override;
    void LinkTemplate(std::string path, TemplateAssign assign) override;

    FileKind Kind() const { return kind_; }
    /// A top-level object of the file; relative paths in the values below it start there.
    void AddRoot(GameObject& root);
    const std::vector<GameObject*>& Roots() const { return roots_; }
    /// Resolves every deferred reference, those deferred while resolving included.
    void ResolveRefs();

    /// For a template file: the cell its links share, filled as soon as the root exists.
    std::shared_ptr<TemplateRef::Cell> cell;

  private:
    struct PendingRef {
        std::string path;
        std::string jsonPath;
        GameObject* relativeRoot;
        RefResolver resolve;
    };
    GameObject* FindObject(const PendingRef& ref);

    ContentLoader& loader_;
    FileKind kind_;
    GameObject* relativeRoot_ = nullptr;
    std::vector<GameObject*> roots_;
    std::vector<PendingRef> pending_;
};

class ContentLoader {
  public:
    explicit ContentLoader(std::filesystem::path root);
    ~ContentLoader();
    LoadResult Run();
    /// ContentDatabase::LoadBeside.
    LoadResult RunBeside(const ContentDatabase& base, std::string key, std::string_view text);

    // Files (content_loader.cpp) ----------------------------------------------------------
    /// Checks a path written in content and gives its key ("templates/x.json") and location.
    /// Refused: absolute paths, "..", symbolic links out of the folder, missing files.
    bool ResolvePath(std::string_view written, ReadContext& from, std::string& key,
                     std::filesystem::path& absolute);
    /// The link cell of a template file, made on first mention; false if `key` is no template.
    std::shared_ptr<TemplateRef::Cell> LinkCell(const std::string& key,
                                                const std::filesystem::path& absolute,
                                                ReadContext& from);
    /// Root of a template's prototype, loading it now when needed; nullptr after errors.
    const GameObject* RequireTemplate(std::string_view written, ReadContext& from);
    DataAsset* FindAsset(std::string_view name) const;
    Scene& Storage() { return *database_->storage_; }

    // Trees (tree_builder.cpp) ------------------------------------------------------------
    /// Builds one node (and everything below it) into the storage scene; nullptr after errors.
    GameObject* BuildNode(const Json& node, Transform* parent, FileReader& reader,
                          std::string_view defaultName);

    std::vector<ContentError> errors;

  private:
    struct TemplateEntry {
        enum class State { Unloaded, Loading, Done };
        State state = State::Unloaded;
        std::shared_ptr<TemplateRef::Cell> cell;
        std::filesystem::path absolute;
    };
    struct SceneEntry {
        std::string written;
        std::string jsonPath;
    };

    /// A data asset file read and made, waiting for its fields to be read.
    struct PendingAsset {
        std::string key;
        Json json;
        DataAsset* asset;
        const TypeInfo* type;
    };

    bool IsInside(const std::filesystem::path& canonical) const;
    std::vector<std::pair<std::string, std::filesystem::path>> ListFiles(std::string_view folder);
    bool ReadJson(const std::string& key, const std::filesystem::path& absolute, Json& out);
    std::vector<SceneEntry> LoadProject();
    void LoadAssets();
    void MakeAsset(const std::string& key, const std::filesystem::path& absolute,
                   std::vector<PendingAsset>& pending);
    void ReadAssets(const std::vector<PendingAsset>& pending);
    TemplateEntry& Entry(const std::string& key, const std::filesystem::path& absolute);
    void LoadTemplate(const std::string& key);
    void LoadScenes(const std::vector<SceneEntry>& scenes);
    /// Loads the templates linked but not loaded yet, and those they link, until none is left.
    void LoadLinkedTemplates();
    /// Each asset's own check of its values, once all is loaded; problems go to `errors`.
    void ValidateAssets();
    void LoadSceneFile(ContentScene& scene, const Json& json);

    void ApplyOverrides(const Json& overrides, GameObject& instance, FileReader& reader);
    void BuildComponents(const Json& list, GameObject& object, FileReader& reader);

    std::filesystem::path root_;
    std::filesystem::path canonicalRoot_;
    std::unique_ptr<ContentDatabase> database_;
    std::map<std::string, DataAsset*, std::less<>> assetsByName_;
    std::map<const DataAsset*, std::string> assetFiles_;  // for problems found by Validate
    std::map<std::string, TemplateEntry> templates_;
    std::vector<std::string> loadingStack_;  // templates being built, outermost first
    std::string besideKey_;                  // LoadBeside: the file given as text
    std::string besideText_;
};

}  // namespace em::detail
