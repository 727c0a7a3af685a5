#include "app/game_app.h"

#include <fmt/format.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <system_error>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include "app/audio_output.h"
#include "app/content_watch.h"
#include "app/drag_tutorial.h"
#include "app/end_screens.h"
#include "app/game_camera.h"
#include "app/game_screens.h"
#include "app/game_session.h"
#include "app/level_progress_bar.h"
#include "app/time_beats.h"
#include "app/upgrade_effect_text.h"

#include "bot/autopilot.h"
#include "bot/level_series.h"
#include "bot/recording.h"
#include "economy/economy_types.h"
#include "feedback/feedback_types.h"
#include "flow/flow_types.h"
#include "foundations/blackboard.h"
#include "foundations/foundations_types.h"
#include "foundations/save_data.h"
#include "platform/content/content.h"
#include "platform/core/bounded_read.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "platform/platform_types.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/scene_renderer.h"
#include "platform/services/analytics.h"
#include "platform/ui/ui_renderer.h"
#include "platform/window/window.h"
#include "player/player_types.h"
#include "sandbox/facilities.h"
#include "sandbox/sandbox.h"
#include "track/track_types.h"
#include "ui/game_ui_types.h"
#include "utils/utils_types.h"

namespace em::app {

namespace {

constexpr double kHeadlessFrame = 1.0 / 60.0;  // fixed, so a run with one seed repeats exactly
constexpr int64_t kHeadlessDefaultFrames = 600;
constexpr int64_t kScreenshotDefaultFrames = 60;

// ---------------------------------------------------------------------------------------------
// Ctrl-C and the save folder of unattended runs
// ---------------------------------------------------------------------------------------------

// The signal that asked the run to stop (0: none). Only an atomic store happens in the handler.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void OnStopSignal(int signal) {
    stopSignal.store(signal);
}

// Ctrl-C (SIGINT) and SIGTERM end the run after the frame in progress, so the summary is
// printed, the trace closed and the preferences written, as when the window is closed.
class StopSignals {
  public:
    StopSignals() {
        stopSignal.store(0);
        struct sigaction action {};
        action.sa_handler = OnStopSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

  private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// A save folder of its own for a headless or screenshot run given no --save-dir, so tests,
// bots and screenshots never touch the player's progress. Removed with everything in it when
// the run ends.
class TemporarySaveDir {
  public:
    bool Create(std::string* error) {
        std::error_code ec;
        std::string pattern = (std::filesystem::temp_directory_path(ec) / "epoch-miner-XXXXXX");
        if (ec) {
            *error = ec.message();
            return false;
        }
        if (!mkdtemp(pattern.data())) {
            *error = std::string(std::strerror(errno)) + " (" + pattern + ")";
            return false;
        }
        path_ = pattern;
        return true;
    }
    ~TemporarySaveDir() {
        if (path_.empty()) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// ---------------------------------------------------------------------------------------------
// Run state shared by both loops
// ---------------------------------------------------------------------------------------------

struct Run {
    const RunOptions& options;
    Engine& engine;
    std::optional<ScriptedInput> script;
    int64_t frameLimit = -1;  // -1: until the window closes
    std::optional<bot::Autopilot> autopilot;
    std::optional<bot::LevelSeries> series;
    std::optional<bot::RecordingInput> recorder;
    ContentWatch* watch = nullptr;  // --watch in a window

    /// The source the game reads: a script, the autopilot, or (in a window) the pointer; a
    /// recording sits in between.
    void Plug(InputSource* source) {
        if (recorder) {
            recorder->SetInner(source);
            engine.SetInputSource(&*recorder);
        } else {
            engine.SetInputSource(source);
        }
    }
    bool HasOwnInput() const { return script || autopilot; }
    void Frame(double seconds) {
        engine.RunFrame(seconds);
        if (series) series->AfterFrame();
    }

    bool Done() const {
        if (stopSignal.load() != 0 || PausePanel::QuitRequested()) return true;
        if (series && series->Finished()) return true;
        const TimeState& t = engine.GetTime();
        if (frameLimit >= 0 && t.frameCount >= frameLimit) return true;
        if (options.seconds && t.time + 1e-9 >= *options.seconds) return true;
        return false;
    }
};

// Pointer events from the window, turned to the bottom-left origin game code uses.
class WindowInput final : public InputSource {
  public:
    void Feed(const WindowEvents& ev) {
        for (const WindowPointerEvent& p : ev.pointer) {
            PointerEvent e;
            e.kind = p.kind == PointerKind::Down ? PointerEvent::Kind::Down
                     : p.kind == PointerKind::Up ? PointerEvent::Kind::Up
                                                 : PointerEvent::Kind::Move;
            e.position = {p.pixel.x, static_cast<float>(ev.pixelSize.y) - p.pixel.y};
            e.finger = p.fingerId;
            pending_.push_back(e);
        }
    }
    void Poll(double, std::vector<PointerEvent>& out) override {
        out.insert(out.end(), pending_.begin(), pending_.end());
        pending_.clear();
    }

  private:
    std::vector<PointerEvent> pending_;
};

void PrintSummary(const Run& run) {
    const TimeState& t = run.engine.GetTime();
    const Scene& s = run.engine.ActiveScene();
    std::printf(
        "epoch-miner: scene=%s frames=%lld game_time=%.3fs physics_steps=%llu objects=%zu "
        "sequences=%zu tweens=%d seed=%llu\n",
        s.Name().c_str(), static_cast<long long>(t.frameCount), t.time,
        static_cast<unsigned long long>(t.physicsStepCount), s.ObjectCount(),
        run.engine.Sequences().ActiveCount(), run.engine.Tweens().ActiveCount(),
        static_cast<unsigned long long>(run.options.seed));
}

// ---------------------------------------------------------------------------------------------
// Loops
// ---------------------------------------------------------------------------------------------

int HeadlessLoop(Run& run) {
    while (!run.Done())
        run.Frame(kHeadlessFrame);
    // Only the series' own safety limit is a failure; --frames (or a replay's recorded
    // frames) ends the run where it was asked to.
    if (run.series && !run.series->Finished() && stopSignal.load() == 0 && !run.options.frames) {
        std::fprintf(stderr, "epoch-miner: the run ended after %d of its levels (frame limit)\n",
                     run.series->LevelsPlayed());
        return 4;
    }
    return 0;
}

// One window frame at a time, so that the same loop runs under a browser's frame callback as in
// a native window's for-loop.
class WindowLoop {
  public:
    WindowLoop(Run& run, Window& window, AudioOutput& audio)
        : run_(run),
          window_(window),
          audio_(audio),
          sceneRenderer_(window.Backend()),
          // A fixed frame time for screenshots and headless-with-pictures runs keeps them
          // repeatable. A repeatable run (a bot, a recording) advances the game 1/60 s per frame
          // too, paced to the display, so its replay sees every event in the same frame.
          fixedStep_(run.options.Repeatable()),
          paced_(!run.options.Unattended()),
          last_(std::chrono::steady_clock::now()) {
        if (!run.HasOwnInput()) run.Plug(&windowInput_);
    }

    /// Draws only the run's last frame, as a headless run does (a page fast-forwarding a bot).
    void DrawOnlyTheLastFrame() { drawOnlyLast_ = true; }

    /// Runs one frame; the run's exit code once it is over, else nothing.
    std::optional<int> Step() {
        Run& run = run_;
        Window& window = window_;
        RenderBackend& backend = window.Backend();
        const WindowEvents& ev = window.Poll();
        if (ev.quitRequested) return 0;
        PausePanel* pause = PausePanel::Find();
        if (ev.escapePressed) {
            // The game scene pauses on Escape; a scene without a pause panel quits.
            if (!pause) return 0;
            pause->TogglePause();
        }
        if (ev.focusLost && pause && !fixedStep_) {
            pause->Pause();  // like a phone game sent to the background; resumed by the player
        } else if (ev.focusLost && !pausedByFocus_ && !fixedStep_) {
            // Like a phone game sent to the background: game time stops until focus returns.
            scaleBeforePause_ = Time::TimeScale();
            Time::SetTimeScale(0.0f);
            pausedByFocus_ = true;
        }
        if (ev.focusGained && pausedByFocus_) {
            Time::SetTimeScale(scaleBeforePause_);
            pausedByFocus_ = false;
        }
        windowInput_.Feed(ev);
        run.engine.GetInput().screenSize = window.PixelSize();

        const auto now = std::chrono::steady_clock::now();
        const double real = std::chrono::duration<double>(now - last_).count();
        last_ = now;
        if (run.watch) run.watch->Poll();
        run.Frame(fixedStep_ ? kHeadlessFrame : real);
        audio_.Update();  // the sound may have been switched on in the settings

        // A headless screenshot shows only its last frame: drawing the ones before it would
        // make a picture after 600 frames cost 600 draws.
        if ((run.options.headless || drawOnlyLast_) && !run.Done()) return std::nullopt;
        sceneRenderer_.Build(frame_, window.PixelSize());
        AppendUi(frame_, window.PixelSize());
        if (run.watch) run.watch->AppendErrors(frame_, window.PixelSize());
        backend.Render(frame_);
        if (run.Done()) {
            if (!run.options.screenshot.empty() && stopSignal.load() == 0) {
                std::string why;
                if (!backend.Screenshot(run.options.screenshot.string(), &why)) {
                    std::fprintf(stderr, "epoch-miner: --screenshot: %s\n", why.c_str());
                    return 3;
                }
                std::printf("epoch-miner: screenshot written to %s\n",
                            run.options.screenshot.string().c_str());
            }
            return 0;
        }
        // The game's target frame rate caps the window (60 unless a component asks otherwise);
        // runs at a fixed frame time go as fast as they can.
        if (paced_) {
            const int target = Time::TargetFrameRate();
            window.SetFrameRateCap(target > 0 ? target : 60);
        }
        window.Present();
        return std::nullopt;
    }

  private:
    Run& run_;
    Window& window_;
    AudioOutput& audio_;
    WindowInput windowInput_;
    SceneRenderer sceneRenderer_;
    RenderFrame frame_;
    const bool fixedStep_;
    const bool paced_;
    bool pausedByFocus_ = false;
    float scaleBeforePause_ = 1.0f;
    bool drawOnlyLast_ = false;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------------------------

void RegisterGameTypes() {
    RegisterPlatformTypes();
    RegisterFoundationsTypes();
    RegisterFlowTypes();
    RegisterGameUiTypes();
    RegisterEconomyTypes();
    RegisterFeedbackTypes();
    RegisterUtilsTypes();
    RegisterPlayerTypes();
    RegisterTrackTypes();
    sandbox::RegisterSandboxTypes();
    sandbox::RegisterFacilitiesTypes();
    RegisterGameScreenTypes();
    RegisterEndScreenTypes();
    RegisterLevelProgressTypes();
    RegisterUpgradeEffectTypes();
    RegisterGameCameraTypes();
    RegisterTimeBeatsType();
    RegisterDragTutorialType();
}

glm::ivec2 RunScreen(const RunOptions& options, const DisplaySettings& display,
                     std::string_view scene) {
    return options.width > 0 && options.height > 0 ? glm::ivec2(options.width, options.height)
                                                   : display.SizeFor(scene);
}

WindowOptions WindowOptionsFor(const RunOptions& options, const DisplaySettings& display,
                               std::string_view scene) {
    WindowOptions wo;
    wo.fullscreen = options.fullscreen;
    const glm::ivec2 size = RunScreen(options, display, scene);
    wo.width = size.x;
    wo.height = size.y;
    // An asked size is kept exactly (screenshots); the project's shrinks to fit the display.
    wo.fitToDisplay = options.width <= 0;
    wo.resizable = display.resizable;
    wo.msaaSamples = options.msaa.value_or(display.msaa);
    if (options.antiAliasing) {
        wo.antiAliasing = options.antiAliasing;
    } else if (options.msaa) {
        wo.antiAliasing = *options.msaa > 0 ? AntiAliasing::Msaa : AntiAliasing::Off;
    } else if (AntiAliasing mode; ParseAntiAliasing(display.antiAliasing, mode)) {
        wo.antiAliasing = mode;  // "auto" parses as nothing: the window chooses
    } else if (display.msaa == 0) {
        wo.antiAliasing = AntiAliasing::Off;  // a project that turned multisampling off
    }
    wo.shadows = display.shadows && !options.noShadows;
    if (options.Unattended()) {
        // Fixed 1/60 s frames with nobody watching: a screenshot after 600 frames should take
        // as long as drawing them, not ten seconds of waiting for the display.
        wo.vsync = false;
        wo.fpsCap = 0;
    }
    return wo;
}

namespace {

// Everything a run holds from its start to its summary: on the heap, so that a browser's frame
// callback can carry it between frames.
struct ActiveRun {
    explicit ActiveRun(const RunOptions& given) : options(given) {}
    RunOptions options;
    TemporarySaveDir temporarySave;  // outlives the engine, which writes the store at the end
    std::optional<StopSignals> stopSignals;
    std::unique_ptr<GameSession> session;
    std::optional<ContentWatch> watch;  // --watch in a window; goes before the session
    std::optional<Run> run;
    std::unique_ptr<Window> window;
    std::unique_ptr<AudioOutput> audioOutput;
    std::optional<WindowLoop> loop;
};

// Sets the run up; nothing when it is ready to play, else the exit code it stopped with.
std::optional<int> StartRun(ActiveRun& active) {
    RunOptions& options = active.options;
    // Output files are checked before anything runs: a run that cannot write its trace or
    // screenshot is not worth starting.
    if (const std::string error = CheckOutputFolders(options); !error.empty()) {
        std::fprintf(stderr, "epoch-miner: %s\n", error.c_str());
        return 2;
    }
    // The input script is read before anything that could write to the save folder: a refused
    // run leaves the player's progress byte for byte as it was. It is read once: a pipe
    // (--input <(...)) has nothing left for a second read.
    std::optional<ScriptedInput> script;
    if (!options.inputScript.empty()) {
        std::string error;
        const std::string name = options.inputScript.string();
        const BoundedRead read =
            ReadBounded(options.inputScript, ScriptedInput::kMaxBytes, /*allowPipe=*/true);
        if (!read.Ok()) error = name + " " + read.problem;
        if (read.Ok()) script = ScriptedInput::FromText(read.text, name, &error);
        const std::optional<bot::ScriptSettings> settings =
            script ? bot::ReadScriptSettings(read.text, name, &error) : std::nullopt;
        if (!script || !settings) {
            std::fprintf(stderr, "epoch-miner: bad input script: %s\n", error.c_str());
            return 2;
        }
        // A recording starts the game it was made in; the command line still has the last word.
        if (settings->seed && !options.seedGiven) options.seed = *settings->seed;
        if (settings->screen && options.width == 0) {
            options.width = settings->screen->x;
            options.height = settings->screen->y;
        }
        if (settings->level && !options.level) options.level = settings->level;
        if (settings->levels && !options.levels) options.levels = settings->levels;
        if (settings->frames && !options.frames && !options.seconds && *settings->frames > 0)
            options.frames = settings->frames;
    }
    RegisterGameTypes();
    PausePanel::ClearQuitRequest();
    std::filesystem::path saveDir = options.saveDir;
    if (saveDir.empty() && options.Repeatable()) {
        std::string error;
        if (!active.temporarySave.Create(&error)) {
            std::fprintf(stderr, "epoch-miner: no temporary save folder: %s\n", error.c_str());
            return 2;
        }
        saveDir = active.temporarySave.Path();
    } else if (saveDir.empty()) {
        saveDir = DefaultSaveDir();
    }
    // Ctrl-C is taken over before the trace file exists: whoever sees the file may press it.
    active.stopSignals.emplace();
    if (!options.tracePath.empty() && !Trace::Open(options.tracePath)) return 2;

    std::string openError;
    active.session = GameSession::Open(options, saveDir, &openError);
    if (!active.session) {
        std::fprintf(stderr, "epoch-miner: %s\n", openError.c_str());
        DefaultAnalytics::SetOutputFolder({});
        return 2;
    }
    GameSession& session = *active.session;
    Engine& engine = session.GetEngine();

    Run& run = active.run.emplace(Run{options, engine, std::move(script), -1, {}, {}, {}});
    if (!options.recordPath.empty()) run.recorder.emplace();
    if (!options.bot.empty()) run.autopilot.emplace(*bot::ParseStyle(options.bot), options.seed);
    if (run.script) {
        run.Plug(&*run.script);
    } else if (run.autopilot) {
        run.Plug(&*run.autopilot);
    } else if (run.recorder) {
        run.Plug(nullptr);  // a headless recording of no input at all
    }
    // A bot plays one level unless told more; --levels without a bot ends the run after them.
    if (options.levels || (run.autopilot && options.headless))
        run.series.emplace(options.levels.value_or(1));

    const bool wantWindow = !options.headless || !options.screenshot.empty();
    std::unique_ptr<Window>& window = active.window;
    if (wantWindow) {
        std::string error;
        window = Window::Create(
            WindowOptionsFor(options, session.Display(), engine.ActiveScene().Name()), &error);
        if (!window) {
            if (!options.screenshot.empty()) {
                std::fprintf(stderr, "epoch-miner: a screenshot needs OpenGL: %s\n", error.c_str());
                return 3;
            }
            std::fprintf(stderr, "epoch-miner: no window (%s); running headless\n", error.c_str());
        }
    }
    if (window) session.Images().Upload(window->Backend());
    if (options.watch && window) {
        active.watch.emplace(session,
                             options.contentDir.empty() ? DefaultContentDir() : options.contentDir);
        run.watch = &*active.watch;
    }
    // Only a window someone watches with the sound on opens the audio device.
    active.audioOutput =
        std::make_unique<AudioOutput>(session.Audio(), window && !options.Unattended());
    active.audioOutput->Update();
    if (options.frames) {
        run.frameLimit = *options.frames;
    } else if (!options.screenshot.empty()) {
        run.frameLimit = kScreenshotDefaultFrames;
    } else if (!window && !options.seconds && run.series) {
        // Levels in a row end the run themselves; this only stops one that got stuck (three
        // minutes of game time per attempt, two attempts per level).
        run.frameLimit =
            std::min(int64_t{options.levels.value_or(1)} * 2 * 3 * 60 * 60, bot::kMaxFrames);
    } else if (!window && !options.seconds) {
        run.frameLimit = kHeadlessDefaultFrames;
    }

    if (window) active.loop.emplace(run, *window, *active.audioOutput);
    return std::nullopt;
}

// Writes what the run leaves behind (recording, summary, trace end, preferences) and returns
// its exit code, given the loop's.
int FinishRun(ActiveRun& active, int code) {
    const RunOptions& options = active.options;
    Run& run = *active.run;
    Engine& engine = run.engine;
    std::unique_ptr<GameSession>& session = active.session;
    if (run.recorder) {
        bot::RecordingHeader header;
        header.seed = options.seed;
        header.screen = engine.GetInput().screenSize;
        header.level = options.level;
        if (run.series) header.levels = options.levels.value_or(1);
        header.frames = engine.GetTime().frameCount;
        std::string error;
        if (bot::WriteRecording(options.recordPath, header, run.recorder->Events(), &error)) {
            std::printf("epoch-miner: input recorded to %s (%zu events)\n",
                        options.recordPath.string().c_str(), run.recorder->Events().size());
        } else {
            std::fprintf(stderr, "epoch-miner: --record: %s\n", error.c_str());
            if (code == 0) code = 3;
        }
    }
    active.loop.reset();
    session->Images().Release();  // while the window's backend still exists
    active.audioOutput.reset();   // its thread stops reading the mixer before the session goes
    const int signal = stopSignal.load();
    if (signal != 0) {
        std::fprintf(stderr, "epoch-miner: stopped by %s\n",
                     signal == SIGINT ? "Ctrl-C" : "SIGTERM");
        code = 128 + signal;  // the shell's convention for a run ended by a signal
    }
    PrintSummary(run);
    Trace::Write("end", {{"frames", engine.GetTime().frameCount}});
    const std::string unsaved = session->Close();
    session.reset();
    // Output that did not reach its file makes the run a failure, each said in one line: the
    // trace by its own error, the progress here (a player closing the window hears of it).
    if (!Trace::Close() && code == 0) code = 3;
    if (!unsaved.empty()) {
        std::fprintf(stderr, "epoch-miner: your progress was %s\n", unsaved.c_str());
        if (code == 0) code = 3;
    }
    DefaultAnalytics::SetOutputFolder({});  // let go of the save folder before it is removed
    return code;
}

}  // namespace

int RunGame(const RunOptions& given) {
    ActiveRun active(given);
    if (const std::optional<int> stopped = StartRun(active)) return *stopped;
    int code = 0;
    if (active.loop) {
        std::optional<int> done;
        while (!(done = active.loop->Step()))
            ;
        code = *done;
    } else {
        code = HeadlessLoop(*active.run);
    }
    return FinishRun(active, code);
}

#ifdef __EMSCRIPTEN__
namespace {
// The page shows the end of the run (a test reads it); the tab itself stays open.
EM_JS(void, TellPageRunEnded, (int code), {
    if (Module.onRunEnded) Module.onRunEnded(code);
});

// A fast-forwarded run (headless=1 in the page's address) plays frames for this long in each of
// the browser's frames, drawing none but the last: the page stays responsive meanwhile.
constexpr auto kFastForwardSlice = std::chrono::milliseconds(20);

struct BrowserRun {
    std::unique_ptr<ActiveRun> active;
    bool fastForward = false;
};

void BrowserFrame(void* data) {
    auto* browserRun = static_cast<BrowserRun*>(data);
    ActiveRun* active = browserRun->active.get();
    std::optional<int> done = active->loop->Step();
    if (browserRun->fastForward) {
        const auto until = std::chrono::steady_clock::now() + kFastForwardSlice;
        while (!done && std::chrono::steady_clock::now() < until)
            done = active->loop->Step();
    }
    if (!done) return;
    emscripten_cancel_main_loop();
    const int code = FinishRun(*active, *done);
    // The page keeps showing the run's last picture rather than a blank canvas: its window
    // (the WebGL context) stays for the life of the page.
    static std::unique_ptr<Window> lastPicture;
    lastPicture = std::move(active->window);
    delete browserRun;
    TellPageRunEnded(code);
}
}  // namespace

int StartBrowserRun(const RunOptions& given) {
    auto browserRun = std::make_unique<BrowserRun>();
    browserRun->active = std::make_unique<ActiveRun>(given);
    ActiveRun& active = *browserRun->active;
    // The page is the window; "headless" there means fast-forward: as many fixed 1/60 s frames
    // as fit in each of the browser's frames, only the last one drawn.
    browserRun->fastForward = given.headless;
    active.options.headless = false;
    if (browserRun->fastForward && !active.options.screenshot.empty()) return 2;
    if (const std::optional<int> stopped = StartRun(active)) {
        if (active.run) return FinishRun(active, *stopped);
        return *stopped;
    }
    if (!active.loop) return 3;
    if (browserRun->fastForward) active.loop->DrawOnlyTheLastFrame();
    // 0 frames per second: once per display refresh (requestAnimationFrame). The run lives on
    // after main returns, until its last frame.
    emscripten_set_main_loop_arg(BrowserFrame, browserRun.release(), 0, 0);
    return 0;
}
#endif

}  // namespace em::app
