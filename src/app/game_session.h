#pragma once
// One game, started as the program starts it: every content type registered, the engine with
// its preference store in a save folder, the content loaded and checked, the data bank started,
// the first scene (or a named one) loaded and woken. The program's run, the whole-game tests
// and the benchmarks all start the game through it, so they start it the same way.

#include <filesystem>
#include <memory>
#include <string>

#include "app/run_options.h"
#include "platform/audio/audio_system.h"
#include "platform/content/content.h"
#include "platform/content/display_settings.h"
#include "platform/engine/engine.h"
#include "platform/render/image_library.h"

namespace em::app {

class GameSession {
  public:
    /// Starts the game of `options` (content folder, scene, seed) saving into `saveDir`, on the
    /// run's screen (RunScreen). nullptr, with every problem in `error`, when the content has
    /// errors or there is no such scene; nothing is written then.
    static std::unique_ptr<GameSession> Open(const RunOptions& options,
                                             const std::filesystem::path& saveDir,
                                             std::string* error);
    /// Ends the game: the scene goes first, while the data assets its components listen to are
    /// still alive; then the content; then the engine, after the preferences are written one
    /// last time. Empty when the progress is on disk (or there was nothing to save), else the
    /// store's "not saved to FILE: why". Only the first call does anything.
    std::string Close();
    /// Closes the game if Close was not called.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    Engine& GetEngine() { return *engine_; }
    /// The "window" settings of the content's project.json.
    const DisplaySettings& Display() const { return display_; }
    const ContentDatabase& Content() const { return *content_.database; }
    /// The pictures of content/images (current while the session lives); a window run
    /// uploads them to its backend and releases them before the window goes.
    ImageLibrary& Images() { return *images_; }
    /// The sounds and the mixer (current while the session lives); headless runs open no
    /// device, so their sounds are only traced.
    AudioSystem& Audio() { return *audio_; }
    /// Loads the content folder again and, when it has no errors, starts the active scene
    /// afresh from it: the saved progress (and so the level number) is kept, the running game
    /// is not. With errors the game runs on untouched and they are returned (empty: reloaded).
    /// Call between frames.
    std::vector<ContentError> ReloadContent();
    /// One frame of `seconds` (headless runs: 1/60).
    void Frame(double seconds = 1.0 / 60.0) { engine_->RunFrame(seconds); }

  private:
    GameSession() = default;
    std::filesystem::path contentDir_;
    std::unique_ptr<Engine> engine_;
    LoadResult content_;
    DisplaySettings display_;
    std::unique_ptr<ImageLibrary> images_;
    std::unique_ptr<AudioSystem> audio_;
    std::unique_ptr<SceneManager> scenes_;
};

}  // namespace em::app
