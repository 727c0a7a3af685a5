/*
 * Turns a content folder into a ContentDatabase, or into a list of every problem met, never a
 * half-loaded database. The loader works in phases sharing the maps of assets and templates:
 * project.json names the scenes, assets are created and then read, templates and scenes are built,
 * and templates known only through links come last. Problems are appended to one shared error
 * list, and work goes on past a bad file so that one run reports as much as it can. Only an
 * error-free full load is installed in AssetRegistry; a file loaded beside another database is
 * not.
 */
#include "platform/content/content_loader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/content/display_settings.h"
#include "platform/content/loader_internal.h"

namespace em {

namespace fs = std::filesystem;

namespace {

// Every reader of content walks its trees recursively; a bound on nesting keeps a hostile file
// from exhausting the stack. Real scenes nest a few levels of children, templates a few more.
constexpr int kMaxNesting = 100;

// True when `value` nests deeper than kMaxNesting; `path` is then the JSON pointer of the first
// value too deep. Recursion stops at the bound, so it is itself safe.
bool NestedTooDeep(const nlohmann::json& value, int depth, std::string& path) {
    // Only arrays and objects count as levels, so a plain value at the bound is still accepted.
    // The root is depth 0: 100 nested containers pass, and the 101st, at depth 100, is reported.
    if (!value.is_structured()) return false;
    if (depth >= kMaxNesting) return true;
    if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            if (NestedTooDeep(child, depth + 1, path)) {
                // The pointer is built back to front while the recursion unwinds: a value too deep
                // under "a" then "b" gives "/b" first, then "/a/b". The caller must therefore pass
                // in an empty path.
                path = "/" + key + path;
                return true;
            }
        }
    } else {
        for (size_t i = 0; i < value.size(); ++i) {
            if (NestedTooDeep(value[i], depth + 1, path)) {
                path = "/" + std::to_string(i) + path;
                return true;
            }
        }
    }
    return false;
}

// Every number the game reads from content ends up in a float or an integer: one beyond float
// range (1e300) would turn infinite without a word, and an infinite speed or position never
// arrives anywhere. Adds the JSON pointer of each such number to `paths` (depth is bounded by
// NestedTooDeep, which runs first).
void NumbersBeyondFloat(const nlohmann::json& value, const std::string& path,
                        std::vector<std::pair<std::string, double>>& found) {
    // Values parsed as integers are not looked at here. As an example, 1e39 is finite as a double
    // but above the float maximum of about 3.4e38, so it is recorded.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max())
            found.emplace_back(path, d);
    } else if (value.is_object()) {
        for (const auto& [key, child] : value.items()) {
            // Escaping goes character by character, so the "~" that a replacement brings in is not
            // escaped again: the key "a/b" becomes "a~1b".
            std::string escaped;  // JSON pointer: "~" and "/" in a key are written ~0 and ~1
            for (char c : key)
                escaped += c == '~'   ? std::string("~0")
                           : c == '/' ? std::string("~1")
                                      : std::string(1, c);
            NumbersBeyondFloat(child, path + "/" + escaped, found);
        }
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            NumbersBeyondFloat(value[i], path + "/" + std::to_string(i), found);
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Database
// ---------------------------------------------------------------------------------------------

ContentDatabase::ContentDatabase() = default;

// The registry lets go of the list first, while its assets still exist. The stored objects go next
// and the assets last, because templates and scenes may point at assets. A database that was never
// installed, such as one from LoadBeside or a failed load, must not touch the registry.
ContentDatabase::~ContentDatabase() {
    if (installed_) AssetRegistry::Uninstall(assetList_);
    storage_.reset();
    assets_.clear();
}

LoadResult ContentDatabase::Load(const fs::path& contentRoot) {
    return detail::ContentLoader(contentRoot).Run();
}

// Takes the folder from `base`, so paths written in the new text resolve against the same content
// root.
LoadResult ContentDatabase::LoadBeside(const ContentDatabase& base, std::string_view key,
                                       std::string_view text) {
    return detail::ContentLoader(base.Root()).RunBeside(base, std::string(key), text);
}

// Normalises the path the same way as the loader's keys, so "templates/./gate.json" finds
// "templates/gate.json". An unknown path gives an empty TemplateRef, not an error.
TemplateRef ContentDatabase::Template(std::string_view path) const {
    const std::string key = fs::path(path).lexically_normal().generic_string();
    auto it = templates_.find(key);
    return it != templates_.end() ? TemplateRef(it->second) : TemplateRef();
}

std::vector<std::string> ContentDatabase::TemplatePaths() const {
    std::vector<std::string> paths;
    for (const auto& [key, cell] : templates_)
        paths.push_back(key);
    return paths;
}

// Null for an index outside the list. The negative check has to come before the cast, which would
// turn -1 into a huge index.
const ContentScene* ContentDatabase::SceneAt(int buildIndex) const {
    if (buildIndex < 0 || buildIndex >= SceneCount()) return nullptr;
    return &scenes_[static_cast<size_t>(buildIndex)];
}

// Compares scene names, not file names; the two differ when a scene file sets its own "name".
// Gives -1 when no scene matches.
int ContentDatabase::SceneIndex(std::string_view name) const {
    for (const ContentScene& s : scenes_)
        if (s.name == name) return s.buildIndex;
    return -1;
}

// Binary search, which holds only while assetList_ is sorted by name; ReadAssets sorts before it
// fills the list. lower_bound gives the first name not less than the one asked for, so equality is
// still checked. Null when there is no such asset.
DataAsset* ContentDatabase::FindAsset(std::string_view name) const {
    auto it =
        std::lower_bound(assetList_.begin(), assetList_.end(), name,
                         [](const DataAsset* a, std::string_view n) { return a->Name() < n; });
    return it != assetList_.end() && (*it)->Name() == name ? *it : nullptr;
}

// One line per error, each ending in a newline; empty text when the load succeeded.
std::string LoadResult::FormatErrors() const {
    std::string text;
    for (const ContentError& e : errors)
        text += e.ToString() + "\n";
    return text;
}

namespace detail {

// ---------------------------------------------------------------------------------------------
// Order of loading
// ---------------------------------------------------------------------------------------------

ContentLoader::ContentLoader(fs::path root) : root_(std::move(root)) {}

ContentLoader::~ContentLoader() = default;

// Data assets first (templates point at them), then every template under templates/, then the
// scenes, then templates only reached through links. Object references are resolved file by
// file; template links share cells, so their order does not matter.
LoadResult ContentLoader::Run() {
    std::error_code ec;
    if (!fs::is_directory(root_, ec)) {
        errors.push_back({"", "", "content folder '" + root_.string() + "' not found"});
        return {nullptr, std::move(errors)};
    }
    // Has to be set before the first path is resolved or folder listed, as IsInside compares
    // against it.
    canonicalRoot_ = fs::canonical(root_, ec);
    database_.reset(new ContentDatabase());
    database_->root_ = root_;
    database_->storage_ = std::make_unique<Scene>("Content", true);

    // The scene list is read first but used only after assets and templates are in, since scenes
    // build on both.
    const std::vector<SceneEntry> scenes = LoadProject();
    LoadAssets();
    // A template that another one required has been loaded by the time its turn comes here; the
    // state check keeps it from being built twice.
    for (const auto& [key, absolute] : ListFiles("templates"))
        if (Entry(key, absolute).state == TemplateEntry::State::Unloaded) LoadTemplate(key);
    LoadScenes(scenes);
    LoadLinkedTemplates();
    // A file that failed to build has no prototype and is left out; its errors already make the
    // whole load fail below.
    for (const auto& [key, entry] : templates_)
        if (entry.cell->prototype) database_->templates_.emplace(key, entry.cell);

    // Validation waits for an error-free read: an asset with unread fields would report limits
    // broken only because of the earlier error.
    if (errors.empty()) ValidateAssets();
    if (!errors.empty()) return {nullptr, std::move(errors)};
    // The registry is filled before the first OnAssetEnable, so an asset may look up others from
    // there, whatever their order. The installed_ flag makes the destructor undo this step.
    AssetRegistry::Install(database_->assetList_);
    database_->installed_ = true;
    for (DataAsset* asset : database_->assetList_)
        asset->OnAssetEnable();
    return {std::move(database_), {}};
}

// One file against a database loaded already: its templates and assets stand in for the files
// on the disk, so only the new file is read and built.
LoadResult ContentLoader::RunBeside(const ContentDatabase& base, std::string key,
                                    std::string_view text) {
    std::error_code ec;
    canonicalRoot_ = fs::canonical(root_, ec);
    database_.reset(new ContentDatabase());
    database_->root_ = root_;
    database_->storage_ = std::make_unique<Scene>("Content beside", true);
    // Normalised before it is compared with the base's keys, which have the same form;
    // "templates/./gate.json" would otherwise miss the entry it replaces.
    key = fs::path(key).lexically_normal().generic_string();
    besideKey_ = key;
    besideText_ = text;
    // The base's assets are entered by name only, so that links find them. They are not added to
    // this database's assets_, so the base still owns them and has to outlive whatever points at
    // them.
    for (DataAsset* asset : base.Assets())
        assetsByName_.emplace(std::string(asset->Name()), asset);
    for (const auto& [path, cell] : base.templates_) {
        if (path == key) continue;  // the file itself is built afresh
        TemplateEntry& entry = Entry(path, root_ / path);
        // Swaps the fresh cell for the base's own, so links made now share the template already
        // built. Marking it Done keeps LoadLinkedTemplates and RequireTemplate from reading the
        // file again.
        entry.cell = cell;
        entry.state = TemplateEntry::State::Done;
    }
    const fs::path absolute = root_ / key;
    ReadContext at(key, errors);
    if (absolute.extension() != ".json") {
        at.Error("'" + key + "' is not a .json file");
    } else if (key.rfind("data/", 0) == 0) {
        // The folder decides the kind of file, as in a full load: data/ holds assets, scenes/
        // holds scenes, and other paths are treated as templates, with project.json refused by
        // LinkCell.
        std::vector<PendingAsset> pending;
        MakeAsset(key, absolute, pending);
        ReadAssets(pending);
    } else if (key.rfind("scenes/", 0) == 0) {
        ContentScene scene;
        scene.buildIndex = 0;
        scene.file = key;
        Json json;
        if (ReadJson(key, absolute, json)) LoadSceneFile(scene, json);
    } else if (LinkCell(key, absolute, at)) {
        // LoadTemplate expects the entry to exist already; the LinkCell call in the condition has
        // just made it.
        LoadTemplate(key);
    }
    LoadLinkedTemplates();
    for (const auto& [path, entry] : templates_) {
        // Cells borrowed from the base are not listed again. What stays is the file itself and
        // templates first reached through its links.
        const bool own = !base.templates_.count(path) || path == key;
        if (own && entry.cell->prototype) database_->templates_.emplace(path, entry.cell);
    }
    if (errors.empty()) ValidateAssets();
    if (!errors.empty()) return {nullptr, std::move(errors)};
    // Unlike Run, this neither installs the assets nor calls OnAssetEnable, so the registry keeps
    // serving the database already in use.
    return {std::move(database_), {}};
}

// Loading a linked template may link more: goes round until every one is loaded.
void ContentLoader::LoadLinkedTemplates() {
    // Loading adds entries to the map during the walk. A std::map allows that, but a key sorting
    // before the current one is missed: "common/a.json", linked from "templates/b.json", is picked
    // up only by the next pass. The loop ends because LoadTemplate leaves its entry Done even on
    // failure.
    for (bool more = true; more;) {
        more = false;
        for (auto& [key, entry] : templates_) {
            if (entry.state != TemplateEntry::State::Unloaded) continue;
            LoadTemplate(key);
            more = true;
        }
    }
}

// Assets check their own limits once everything they link to is loaded; each problem is
// reported against the asset's file.
void ContentLoader::ValidateAssets() {
    for (DataAsset* asset : database_->assetList_) {
        std::vector<std::string> problems;
        asset->Validate(problems);
        for (std::string& p : problems)
            errors.push_back({assetFiles_[asset], "", std::move(p)});
    }
}

// ---------------------------------------------------------------------------------------------
// Files and paths
// ---------------------------------------------------------------------------------------------

bool ContentLoader::IsInside(const fs::path& canonical) const {
    // Compares whole path components, not text: with the root "/game/content",
    // "/game/content2/a.json" is outside although the string starts alike. The root itself counts
    // as inside. Both paths must be canonical, or links and ".." would escape the comparison.
    auto [r, p] = std::mismatch(canonicalRoot_.begin(), canonicalRoot_.end(), canonical.begin(),
                                canonical.end());
    return r == canonicalRoot_.end();
}

// Turns a path written in content into the normalised key used by the maps and the file's place on
// disk. Problems are reported at the position `from` stands at. `key` and `absolute` may be filled
// even when the result is false, so callers must look at the result first.
bool ContentLoader::ResolvePath(std::string_view written, ReadContext& from, std::string& key,
                                fs::path& absolute) {
    const std::string w(written);
    if (w.empty()) {
        from.Error("empty path");
        return false;
    }
    const fs::path p(w);
    // is_absolute alone is not enough on Windows, where "C:gate.json" and "/gate.json" are not
    // absolute. The test of the first character also gives a leading slash or backslash the same
    // answer on each platform.
    if (p.is_absolute() || p.has_root_name() || w.front() == '/' || w.front() == '\\') {
        from.Error("path '" + w + "' is absolute; paths are relative to the content folder");
        return false;
    }
    // Looks at the path as written, before normalising folds ".." away:
    // "templates/../templates/gate.json" is refused although it would end up inside the folder.
    for (const fs::path& part : p) {
        if (part == "..") {
            from.Error("path '" + w + "' leaves the content folder ('..' is not allowed)");
            return false;
        }
    }
    key = p.lexically_normal().generic_string();
    absolute = root_ / key;
    // Checked before anything is opened: a link may not lead out of the content folder.
    std::error_code ec;
    // weakly_canonical accepts a path whose last parts do not exist, so a misspelt file name gets
    // past here and is reported below as not found.
    const fs::path canonical = fs::weakly_canonical(absolute, ec);
    if (ec || !IsInside(canonical)) {
        from.Error("path '" + w + "' leaves the content folder through a symbolic link");
        return false;
    }
    if (!fs::is_regular_file(absolute, ec)) {
        from.Error("file '" + key + "' not found");
        return false;
    }
    if (absolute.extension() != ".json") {
        from.Error("'" + key + "' is not a .json file");
        return false;
    }
    return true;
}

// Lists the .json files below a folder, subfolders included, as pairs of key and path. A missing
// folder is simply empty, not an error; symlink_status does not follow links, so a link with a
// missing target is not mistaken for a missing folder.
std::vector<std::pair<std::string, fs::path>> ContentLoader::ListFiles(std::string_view folder) {
    std::vector<std::pair<std::string, fs::path>> files;
    const fs::path dir = root_ / folder;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(dir, ec))) return files;
    if (!IsInside(fs::weakly_canonical(dir, ec))) {
        errors.push_back({std::string(folder), "",
                          "folder leaves the content folder through a "
                          "symbolic link; not read"});
        return files;
    }
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        const std::string key = entry.path().lexically_relative(root_).generic_string();
        // Links are judged one by one: one that leads outside is reported and skipped, while a
        // link to a .json file within the content folder is listed like a normal file.
        if (entry.is_symlink(ec) && !IsInside(fs::weakly_canonical(entry.path(), ec))) {
            errors.push_back({key, "", "symbolic link leaves the content folder; not read"});
            continue;
        }
        if (!entry.is_regular_file(ec) || entry.path().extension() != ".json") continue;
        files.emplace_back(key, entry.path());
    }
    // A failed step of the iterator ends the loop early; the error is recorded so that a partial
    // listing cannot pass for a complete one.
    if (ec) errors.push_back({std::string(folder), "", "cannot be listed: " + ec.message()});
    // Directory order is up to the file system. Sorting by key makes load order, error order and
    // the winner among duplicate asset names the same on every machine.
    std::sort(files.begin(), files.end());
    return files;
}

// True only when the text parses and passes the nesting and number checks. On false at least one
// error has been recorded, so callers just stop without adding their own.
bool ContentLoader::ReadJson(const std::string& key, const fs::path& absolute, Json& out) {
    std::string text;
    if (key == besideKey_) {
        text = besideText_;  // the file loaded beside a database is never read from the disk
    } else {
        std::ifstream in(absolute, std::ios::binary);
        if (!in) {
            errors.push_back({key, "", "cannot be opened"});
            return false;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    try {
        // Comments are allowed: designers annotate content by hand.
        out = Json::parse(text, nullptr, true, true);
    } catch (const Json::exception& e) {
        std::string message = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." → the part
        // a designer needs.
        if (const size_t close = message.find("] "); close != std::string::npos)
            message.erase(0, close + 2);
        // A number beyond double range ("1e400") is reported by the reader as out of range.
        const bool range = dynamic_cast<const Json::out_of_range*>(&e) != nullptr;
        errors.push_back({key, "", (range ? "number out of range: " : "invalid JSON: ") + message});
        return false;
    }
    if (std::string path; NestedTooDeep(out, 0, path)) {
        errors.push_back({key, path,
                          "nested more than " + std::to_string(kMaxNesting) +
                              " levels deep (objects and arrays inside each other)"});
        return false;
    }
    std::vector<std::pair<std::string, double>> beyond;
    // Collects the numbers first, so that each one out of range gets its own error instead of only
    // the first. A single one is enough to reject the file.
    NumbersBeyondFloat(out, "", beyond);
    for (const auto& [path, number] : beyond)
        errors.push_back(
            {key, path,
             fmt::format("number {} is beyond the range of a float (about 3.4e38)", number)});
    return beyond.empty();
}

// ---------------------------------------------------------------------------------------------
// Project and scenes
// ---------------------------------------------------------------------------------------------

std::vector<ContentLoader::SceneEntry> ContentLoader::LoadProject() {
    // Only collects the scene paths; they are resolved later by LoadScenes. A bad entry or unknown
    // key is reported and skipped, so the rest of project.json is still checked.
    std::vector<SceneEntry> scenes;
    const fs::path absolute = root_ / "project.json";
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(absolute, ec))) return scenes;  // no scenes: a library
    ReadContext ctx("project.json", errors);
    if (!IsInside(fs::weakly_canonical(absolute, ec))) {
        ctx.Error("symbolic link leaves the content folder; not read");
        return scenes;
    }
    Json json;
    if (!ReadJson("project.json", absolute, json)) return scenes;
    if (!json.is_object()) {
        ctx.Expected("an object {\"scenes\": [...]}", json);
        return scenes;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto scope = ctx.Enter(it.key());
        if (it.key() == "window") {
            // Read again by the program before it opens its window; checked here with the rest.
            DisplaySettings checked;
            // The result is thrown away; the call is made for the errors it reports through `ctx`.
            ReadDisplaySettings(*it, checked, ctx);
            continue;
        }
        if (it.key() != "scenes") {
            ctx.Error("unknown key '" + it.key() + "' (keys: scenes, window)");
            continue;
        }
        if (!it->is_array()) {
            ctx.Expected("an array of scene files", *it);
            continue;
        }
        for (size_t i = 0; i < it->size(); ++i) {
            auto at = ctx.Enter(i);
            if (!(*it)[i].is_string()) {
                ctx.Expected("a scene file path", (*it)[i]);
                continue;
            }
            // The JSON pointer is kept with the path, so a scene file that cannot be found is
            // later reported at its entry, such as "/scenes/2", and not against project.json as a
            // whole.
            scenes.push_back({(*it)[i].get<std::string>(), ctx.Path()});
        }
    }
    return scenes;
}

void ContentLoader::LoadScenes(const std::vector<SceneEntry>& scenes) {
    for (size_t index = 0; index < scenes.size(); ++index) {
        ContentScene scene;
        scene.buildIndex = static_cast<int>(index);
        ReadContext project("project.json", errors);
        // Puts the context back at the entry's place in project.json, because LoadProject's own
        // context is gone by now.
        auto at = project.At(scenes[index].jsonPath);
        fs::path absolute;
        Json json;
        // A broken scene keeps its place, so later build indices stay those of project.json.
        if (!ResolvePath(scenes[index].written, project, scene.file, absolute) ||
            !ReadJson(scene.file, absolute, json)) {
            database_->scenes_.push_back(std::move(scene));
            continue;
        }
        LoadSceneFile(scene, json);
    }
}

void ContentLoader::LoadSceneFile(ContentScene& scene, const Json& json) {
    // The file's stem is the default, "scenes/harbor.json" giving "harbor"; a "name" key in the
    // file replaces it.
    scene.name = fs::path(scene.file).stem().string();
    FileReader reader(*this, scene.file, FileKind::Scene);
    if (!json.is_object()) {
        reader.Expected("a scene {\"name\": ..., \"objects\": [...]}", json);
        database_->scenes_.push_back(std::move(scene));
        return;
    }
    for (auto it = json.begin(); it != json.end(); ++it) {
        auto scope = reader.Enter(it.key());
        if (it.key() == "name") {
            Codec<std::string>::Read(*it, scene.name, reader);
            // This scene is not in the list until the end of the method, so it cannot clash with
            // itself, and the later of two equal names is the one reported.
            for (const ContentScene& other : database_->scenes_)
                if (other.name == scene.name)
                    reader.Error("scene name '" + scene.name + "' is already used by " +
                                 other.file);
        } else if (it.key() == "objects") {
            if (!it->is_array()) {
                reader.Expected("an array of objects", *it);
                continue;
            }
            for (size_t i = 0; i < it->size(); ++i) {
                auto element = reader.Enter(i);
                BuildNode((*it)[i], nullptr, reader, "GameObject");
            }
        } else {
            reader.Error("unknown key '" + it.key() + "' in a scene (keys: name, objects)");
        }
    }
    // References wait until the whole file is built, since an object may refer to one that stands
    // further down.
    reader.ResolveRefs();
    scene.roots.assign(reader.Roots().begin(), reader.Roots().end());
    database_->scenes_.push_back(std::move(scene));
}

// ---------------------------------------------------------------------------------------------
// Data assets
// ---------------------------------------------------------------------------------------------

void ContentLoader::LoadAssets() {
    // Assets are found by file stem alone, so "data/a/gun.json" and "data/b/gun.json" clash. The
    // first in sorted order keeps the name and the second is not created. The name is taken before
    // the file is read, so even a broken first file holds it.
    std::vector<PendingAsset> pending;
    std::map<std::string, std::string> fileOf;  // asset name → file, for duplicate names
    for (const auto& [key, absolute] : ListFiles("data")) {
        const std::string name = fs::path(key).stem().string();
        if (auto it = fileOf.find(name); it != fileOf.end()) {
            ReadContext(key, errors)
                .Error("asset name '" + name + "' is already used by " + it->second);
            continue;
        }
        fileOf.emplace(name, key);
        MakeAsset(key, absolute, pending);
    }
    ReadAssets(pending);
}

// First half of loading an asset: creates the object and makes it findable by name, leaving its
// fields to ReadAssets. After an error nothing is queued, so `pending` holds only assets that
// exist.
void ContentLoader::MakeAsset(const std::string& key, const fs::path& absolute,
                              std::vector<PendingAsset>& pending) {
    const std::string name = fs::path(key).stem().string();
    ReadContext ctx(key, errors);
    Json json;
    if (!ReadJson(key, absolute, json)) return;
    if (!json.is_object()) {
        ctx.Expected("a data asset {\"type\": \"TypeName\", ...fields}", json);
        return;
    }
    auto scope = ctx.Enter("type");
    // The contains test comes first because operator[] on a non-const object would insert a null
    // "type" member.
    if (!json.contains("type") || !json["type"].is_string()) {
        ctx.Expected("the data asset's type name", json.contains("type") ? json["type"] : Json());
        return;
    }
    const std::string typeName = json["type"].get<std::string>();
    const TypeInfo* type = TypeRegistry::Instance().Find(typeName);
    if (!type || type->kind != TypeKind::DataAsset) {
        ctx.Error("unknown data asset type '" + typeName + "'" +
                  (type ? " (it is not a data asset type)" : ""));
        return;
    }
    if (!type->create) {
        ctx.Error(typeName +
                  " cannot be created from content (abstract, or no default constructor)");
        return;
    }
    // The downcast relies on the kind check above, which lets only data asset types through.
    std::unique_ptr<DataAsset> asset(static_cast<DataAsset*>(type->create().release()));
    detail::SetAssetName(*asset, name);
    // Replaces an existing entry on purpose: in RunBeside the new asset takes the place of the
    // base's asset of the same name, so links read from now on find the new one.
    assetsByName_.insert_or_assign(name, asset.get());
    assetFiles_.emplace(asset.get(), key);
    // The raw pointer stays good when the owner is moved into assets_ and sorted there, because
    // only the unique_ptr moves and the asset stays where it is.
    pending.push_back({key, std::move(json), asset.get(), type});
    database_->assets_.push_back(std::move(asset));
}

// Every asset is made before any is read, so that assets may point at each other.
void ContentLoader::ReadAssets(const std::vector<PendingAsset>& pending) {
    // Sorted by name before assetList_ is copied from it; ContentDatabase::FindAsset depends on
    // that order.
    std::sort(database_->assets_.begin(), database_->assets_.end(),
              [](const auto& a, const auto& b) { return a->Name() < b->Name(); });
    for (const auto& asset : database_->assets_)
        database_->assetList_.push_back(asset.get());
    for (const PendingAsset& p : pending) {
        FileReader reader(*this, p.key, FileKind::Asset);
        ReadFields(*p.type, p.type->fromObject(*p.asset), p.json, reader, {"type"});
    }
}

// Looks through the loader's own map, which in RunBeside also covers the base's assets, unlike the
// search in the finished database. Null when the name is unknown.
DataAsset* ContentLoader::FindAsset(std::string_view name) const {
    auto it = assetsByName_.find(name);
    return it != assetsByName_.end() ? it->second : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

ContentLoader::TemplateEntry& ContentLoader::Entry(const std::string& key,
                                                   const fs::path& absolute) {
    // One entry and one cell per key: links made before the file is loaded hold the same cell as
    // those made later, and see the prototype once it is there. For a known key `absolute` is
    // ignored.
    auto [it, added] = templates_.try_emplace(key);
    if (added) {
        it->second.cell = std::make_shared<TemplateRef::Cell>();
        it->second.cell->path = key;
        it->second.absolute = absolute;
    }
    return it->second;
}

// Hands out the cell without loading the file, which LoadLinkedTemplates does later if nothing
// else has. Templates may therefore link to each other in a circle. Null, with an error, for files
// that are not templates.
std::shared_ptr<TemplateRef::Cell> ContentLoader::LinkCell(const std::string& key,
                                                           const fs::path& absolute,
                                                           ReadContext& from) {
    const bool isTemplate =
        key != "project.json" && key.rfind("data/", 0) != 0 && key.rfind("scenes/", 0) != 0;
    if (!isTemplate) {
        from.Error("'" + key + "' is not a template (data/, scenes/ and project.json are not)");
        return nullptr;
    }
    return Entry(key, absolute).cell;
}

// For callers that need the built tree right away, not just a link: loads the template on the
// spot, inside the load that asked for it. That is why a circle is an error here but not in
// LinkCell.
const GameObject* ContentLoader::RequireTemplate(std::string_view written, ReadContext& from) {
    std::string key;
    fs::path absolute;
    if (!ResolvePath(written, from, key, absolute) || !LinkCell(key, absolute, from))
        return nullptr;
    TemplateEntry& entry = templates_.at(key);
    if (entry.state == TemplateEntry::State::Loading) {
        std::string cycle;
        // The stack holds the files being loaded, outermost first. The message starts where `key`
        // first appears, leaving out files that merely led there: with x, a, b on the stack and b
        // requiring a, it reads "a -> b -> a".
        auto first = std::find(loadingStack_.begin(), loadingStack_.end(), key);
        for (auto it = first; it != loadingStack_.end(); ++it)
            cycle += *it + " -> ";
        from.Error("template cycle: " + cycle + key);
        return nullptr;
    }
    if (entry.state == TemplateEntry::State::Unloaded) LoadTemplate(key);
    // Null when the template was tried and failed; its errors were recorded by that load, so none
    // is added here.
    return entry.cell->prototype.Get();
}

void ContentLoader::LoadTemplate(const std::string& key) {
    TemplateEntry& entry = templates_.at(key);  // std::map: stays put while others are added
    // Set before anything is built, because RequireTemplate recognises a cycle by meeting an entry
    // in this state.
    entry.state = TemplateEntry::State::Loading;
    loadingStack_.push_back(key);
    Json json;
    if (ReadJson(key, entry.absolute, json)) {
        FileReader reader(*this, key, FileKind::Template);
        // The reader must have the cell before BuildNode runs; this method does not set the
        // prototype itself.
        reader.cell = entry.cell;
        if (!json.is_object()) {
            reader.Expected("an object tree {\"name\": ..., \"components\": [...]}", json);
        } else {
            BuildNode(json, nullptr, reader, fs::path(key).stem().string());
            reader.ResolveRefs();
        }
    }
    // Reached after failures too, so the stack stays matched with the nested calls. Done means
    // tried, not succeeded: a broken file is read once and reports its errors once.
    loadingStack_.pop_back();
    entry.state = TemplateEntry::State::Done;
}

}  // namespace detail

}  // namespace em
