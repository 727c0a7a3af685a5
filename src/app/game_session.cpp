#include "app/game_session.h"

#include "app/game_app.h"
#include "flow/levels_bank.h"
#include "foundations/blackboard.h"
#include "foundations/save_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/services/analytics.h"
#include "platform/ui/event_system.h"

namespace em::app {

std::unique_ptr<GameSession> GameSession::Open(const RunOptions& options,
                                               const std::filesystem::path& saveDir,
                                               std::string* error) {
    RegisterGameTypes();
    const std::filesystem::path contentDir =
        options.contentDir.empty() ? DefaultContentDir() : options.contentDir;
    std::unique_ptr<GameSession> s(new GameSession);
    s->contentDir_ = contentDir;
    s->engine_ = std::make_unique<Engine>(EngineOptions{.seed = options.seed, .saveDir = saveDir});
    DefaultAnalytics::SetOutputFolder(saveDir);
    s->content_ = ContentDatabase::Load(contentDir);
    if (!s->content_.Ok()) {
        *error = "the content in " + contentDir.string() + " has errors; not starting:\n" +
                 s->content_.FormatErrors();
        return nullptr;
    }
    // Pictures under content/images are content too: a broken one stops the start.
    s->images_ = std::make_unique<ImageLibrary>();
    if (const std::vector<std::string> broken = s->images_->LoadFolder(contentDir / "images");
        !broken.empty()) {
        *error = "broken pictures in " + (contentDir / "images").string() + "; not starting:";
        for (const std::string& e : broken)
            *error += "\n  " + e;
        return nullptr;
    }
    ImageLibrary::SetCurrent(s->images_.get());
    // Sounds are made by code; content/sounds/<name>.wav replaces one. A broken file stops the
    // start like any other broken content.
    s->audio_ = std::make_unique<AudioSystem>();
    if (const std::vector<std::string> broken = s->audio_->LoadOverrides(contentDir / "sounds");
        !broken.empty()) {
        *error = "broken sounds in " + (contentDir / "sounds").string() + "; not starting:";
        for (const std::string& e : broken)
            *error += "\n  " + e;
        return nullptr;
    }
    s->audio_->LoadSettings();
    if (options.mute) s->audio_->MuteThisRun();
    // The data bank starts before any scene component wakes; save registrations made while the
    // first scene wakes are forgotten once it has (their subscriptions stay).
    InitialiseDataBank();
    if (options.level) {
        // The catalogue counts its first pass from 0; a number past it would only loop.
        const auto* bank = AssetRegistry::Find<LevelsBank>("Levels");
        const int count = bank ? bank->GetTotalLevelsCountNoLooped() : 0;
        if (*options.level >= count) {
            *error = "--level " + std::to_string(*options.level) + ": the catalogue has " +
                     std::to_string(count) + " levels (0 to " + std::to_string(count - 1) + ")";
            return nullptr;
        }
        // The level loader starts at the stored level number.
        Prefs::SetInt("CurrentLevelID", *options.level);
    }
    // The screen is set before the first scene wakes: a headless run has the same screen as
    // the window the same run would open, so scripted pixels land on the same spots.
    std::vector<std::string> problems;  // the content load has reported them already
    s->display_ = LoadDisplaySettings(contentDir, problems);
    const ContentScene* first =
        s->content_.database->SceneCount() > 0 ? s->content_.database->SceneAt(0) : nullptr;
    s->engine_->GetInput().screenSize =
        RunScreen(options, s->display_,
                  !options.scene.empty() ? std::string_view(options.scene)
                  : first                ? std::string_view(first->name)
                                         : std::string_view());
    s->scenes_ = std::make_unique<SceneManager>(*s->content_.database);
    const bool loaded = options.scene.empty() ? s->scenes_->LoadSceneNow(0)
                                              : s->scenes_->LoadSceneNow(options.scene);
    if (!loaded && s->content_.database->SceneCount() == 0) {
        const std::filesystem::path project = contentDir / "project.json";
        *error = "no scenes to play: " + project.string() +
                 (std::filesystem::exists(project) ? " lists no scenes"
                                                   : " is missing (is this the content folder?)");
        return nullptr;
    }
    if (!loaded) {
        std::string names;
        for (int i = 0; i < s->content_.database->SceneCount(); ++i)
            names += (i ? ", " : "") + s->content_.database->SceneAt(i)->name;
        *error = "no scene \"" + options.scene + "\" in " + (contentDir / "project.json").string() +
                 " (scenes: " + (names.empty() ? "none" : names) + ")";
        return nullptr;
    }
    SaveData::OnGameLoad();
    // UI events are handled right after the first-frame hooks, before the physics steps: a
    // touch that starts the run on the menu is then the press the runner's steering measures
    // from in the same frame, instead of a jump to wherever the finger came down.
    s->engine_->phaseObserver = [](FramePhase phase, bool begin) {
        if (phase != FramePhase::FirstFrame || begin) return;
        if (EventSystem* events = EventSystem::Current()) events->Process(Input::State());
    };
    return s;
}

std::vector<ContentError> GameSession::ReloadContent() {
    LoadResult fresh = ContentDatabase::Load(contentDir_);
    if (!fresh.Ok()) return fresh.errors;
    // The old game is torn down among its own assets: the new ones step aside until then.
    AssetRegistry::Uninstall(fresh.database->Assets());
    const int index = scenes_->ActiveSceneIndex();
    const ContentScene* active = index >= 0 ? content_.database->SceneAt(index) : nullptr;
    const std::string scene = active ? active->name : std::string();
    // Everything made from the old content goes while its data assets still live, objects
    // kept across scene loads too; then the progress is written as it stands.
    for (GameObject* root : engine_->ActiveScene().Roots())
        root->SetKeepAlive(false);
    engine_->ResetScene("Reload");
    scenes_.reset();
    engine_->Preferences().Flush();
    Time::SetTimeScale(1.0f);     // a paused game starts the new scene running, as a start does
    content_ = std::move(fresh);  // the old assets leave the registry with their database
    AssetRegistry::Install(content_.database->Assets());
    InitialiseDataBank();
    scenes_ = std::make_unique<SceneManager>(*content_.database);
    const bool loaded = !scene.empty() && content_.database->SceneIndex(scene) >= 0
                            ? scenes_->LoadSceneNow(scene)
                            : scenes_->LoadSceneNow(0);
    SaveData::OnGameLoad();
    if (loaded) return {};
    return {ContentError{"project.json", "", "no scenes to play"}};
}

std::string GameSession::Close() {
    if (!engine_) return {};
    if (scenes_) engine_->ResetScene("Shutdown");
    scenes_.reset();
    content_ = LoadResult{};
    images_.reset();
    audio_.reset();
    // The last save, after every destroy hook has had its say.
    PreferenceStore& store = engine_->Preferences();
    store.Flush();
    std::string problem = store.SaveProblem();
    engine_.reset();
    return problem;
}

GameSession::~GameSession() {
    Close();
}

}  // namespace em::app
