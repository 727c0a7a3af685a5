// The content loader takes any one content file beside the shipped content, which is loaded
// once for the whole run: the file is refused with its errors, or it runs.
//
//   a scene          loaded in place of the game and run two frames
//   a template       one with a Level at its root is checked as a playable level, then played
//                    two frames in the game in place of the current level; any other template
//                    is copied into the game for two frames
//   a data asset     read and checked
//
// An input is the file's place in the content folder on its first line, then the file:
// "templates/levels/level3.json\n{...}". An input without such a line is a scene, so shipped
// scene files are seeds as they are; scripts/fuzz writes the other shipped files as seeds with
// their line.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "app/game_session.h"
#include "flow/level_checks.h"
#include "flow/level_loader.h"
#include "platform/content/content.h"
#include "platform/content/instantiate.h"
#include "platform/content/scene_manager.h"
#include "platform/core/log.h"

namespace {

namespace fs = std::filesystem;

// The shipped game, started once: its content is what every input is loaded beside. It is
// never closed: at exit the statics it would need while closing are gone already.
em::app::GameSession& Game() {
    static em::app::GameSession* session = [] {
        em::LogCapture quiet;
        em::app::RunOptions options;
        options.headless = true;
        options.contentDir = fs::path(EM_SOURCE_DIR) / "content";
        std::string error;
        // An empty save folder keeps the preferences in memory: nothing is written anywhere.
        auto s = em::app::GameSession::Open(options, /*saveDir=*/{}, &error);
        if (!s) {
            std::fprintf(stderr, "the shipped content does not start: %s\n", error.c_str());
            std::abort();
        }
        s->Frame();
        return s.release();
    }();
    return *session;
}

bool gameSceneReplaced = false;  // a scene input ran: the game scene is loaded again first

void EnsureGameScene(em::app::GameSession& game) {
    if (!gameSceneReplaced) return;
    em::SceneManager::Current().LoadSceneNow(0);
    game.Frame();
    gameSceneReplaced = false;
}

// "templates/x.json" from the first line, which is then taken off `text`; a scene otherwise.
std::string TakeKey(std::string_view& text) {
    const size_t end = text.find('\n');
    if (end != std::string_view::npos && end < 300) {
        const std::string_view line = text.substr(0, end);
        const bool known = line.starts_with("data/") || line.starts_with("templates/") ||
                           line.starts_with("scenes/");
        if (known && line.ends_with(".json")) {
            text.remove_prefix(end + 1);
            return std::string(line);
        }
    }
    return "scenes/fuzz.json";
}

void RunScene(em::app::GameSession& game, const em::ContentDatabase& loaded) {
    em::SceneManager scenes(loaded);
    if (!scenes.LoadSceneNow(0)) std::abort();  // a loaded scene always loads
    gameSceneReplaced = true;
    game.Frame();
    game.Frame();
    game.GetEngine().ResetScene("fuzz");  // nothing of the scene outlives its content
}

void RunTemplate(em::app::GameSession& game, const em::TemplateRef& made) {
    const em::GameObject* root = made.Prototype();
    if (!root) std::abort();  // a loaded template always has its tree
    EnsureGameScene(game);
    em::LevelLoader* loader = em::LevelLoader::Instance();
    em::LevelData* current =
        loader && loader->levelsBank ? loader->levelsBank->GetCurrentSubLevel() : nullptr;
    if (root->GetComponent<em::Level>() && current) {
        std::vector<std::string> problems;
        em::CheckLevelTemplate(*root, made.Path(), problems);
        if (!problems.empty()) return;  // refused, as the load of a catalogue refuses it
        const em::TemplateRef shipped = current->levelPrefab;
        current->levelPrefab = made;
        loader->LoadLevel();
        game.Frame();
        game.Frame();
        current->levelPrefab = shipped;
        // The fuzzed level goes before its content does; the next level input loads its own.
        if (em::Level* level = loader->CurrentLevel()) em::Destroy(&level->GetGameObject());
        game.Frame();
        return;
    }
    em::GameObject* copy = em::Instantiate(*root);
    game.Frame();
    game.Frame();
    em::Destroy(copy);
    game.Frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    em::app::GameSession& game = Game();
    em::LogCapture quiet;  // refused content is the common case: keep the output readable
    std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string key = TakeKey(text);
    em::LoadResult loaded = em::ContentDatabase::LoadBeside(game.Content(), key, text);
    if (std::getenv("EM_FUZZ_DEBUG"))
        std::fprintf(stderr, "%s: %s\n", key.c_str(),
                     loaded.Ok() ? "loaded" : loaded.errors[0].ToString().c_str());
    if (!loaded.Ok()) {
        if (loaded.errors.empty()) std::abort();  // a refusal always says why
        return 0;
    }
    if (key.starts_with("scenes/")) {
        RunScene(game, *loaded.database);
    } else if (!key.starts_with("data/")) {
        RunTemplate(game, loaded.database->Template(key));
    }
    return 0;
}
