#pragma once
// Level 1 of the shipped game as the allocation test and the benchmarks play it: a fresh save
// folder, the game started as the program starts it (headless, the "Game" scene of this tree's
// content), and a finger that starts the run one second in and takes the adding gate of each
// pair (the line of the whole-game test), then the mining gate and the shaft, to the win. Level
// 1 loads in the first frame.
//
//   auto run = measure::LevelOneRun::Open("em-my-bench", &error);
//   run->Session().Frame();                       // level 1 loads
//   while (!run->Won()) run->Session().Frame();

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/game_session.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"

namespace em::measure {

/// A finger whose steps are all made before the first frame: polling it allocates nothing.
class ScriptedFinger final : public InputSource {
  public:
    struct Step {
        double t;
        PointerEvent::Kind kind;
        float x;  // fraction of the screen's width, at mid height
    };
    std::vector<Step> steps;
    glm::vec2 screen{1280, 720};
    void Poll(double now, std::vector<PointerEvent>& out) override {
        while (next_ < steps.size() && steps[next_].t <= now) {
            out.push_back({steps[next_].kind, screen * glm::vec2(steps[next_].x, 0.5f), 0});
            ++next_;
        }
    }

  private:
    size_t next_ = 0;
};

/// The winning line of level 1, starting `at` seconds into the run.
inline std::vector<ScriptedFinger::Step> WinningLine(double at) {
    using K = PointerEvent::Kind;
    return {{at, K::Down, 0.5f},       {at + 0.2, K::Move, 0.4f}, {at + 3.5, K::Move, 0.6f},
            {at + 6.8, K::Move, 0.4f}, {at + 9.0, K::Move, 0.5f}, {at + 10.0, K::Up, 0.5f}};
}

/// The name of the game's current state ("none" before the machine runs); allocates nothing.
inline std::string_view GameState(Engine& engine) {
    GameObject* flow = engine.ActiveScene().Find("Flow");
    auto* m = flow ? flow->GetComponent<StateMachineManager>() : nullptr;
    return m && m->Runner() && m->Runner()->CurrentState() ? m->Runner()->CurrentState()->Name()
                                                           : std::string_view("none");
}

/// The scripted run: its session, its finger and its save folder (removed when it ends).
class LevelOneRun {
  public:
    /// Opens the game saving into a fresh folder `name` under the temporary folder (unique to
    /// this process), the finger steering it on the session's screen from 1 s in. nullptr, with
    /// the problems in `error`, when the game does not start.
    static std::unique_ptr<LevelOneRun> Open(const std::string& name, std::string* error) {
        std::unique_ptr<LevelOneRun> run(new LevelOneRun);
        run->save_ =
            std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(run->save_);
        std::filesystem::create_directories(run->save_);
        app::RunOptions o;
        o.headless = true;
        o.scene = "Game";
        o.saveDir = run->save_;
        o.contentDir = std::filesystem::path(EM_SOURCE_DIR) / "content";
        run->session_ = app::GameSession::Open(o, run->save_, error);
        if (!run->session_) return nullptr;
        // The cover a scene starts under is gone after 0.45 s; the run starts at 1 s.
        run->finger_.steps = WinningLine(1.0);
        run->SetScreen(glm::vec2(run->GetEngine().GetInput().screenSize));
        run->GetEngine().SetInputSource(&run->finger_);
        return run;
    }
    ~LevelOneRun() {
        session_.reset();
        std::error_code ec;
        std::filesystem::remove_all(save_, ec);
    }
    LevelOneRun(const LevelOneRun&) = delete;
    LevelOneRun& operator=(const LevelOneRun&) = delete;

    app::GameSession& Session() { return *session_; }
    Engine& GetEngine() { return session_->GetEngine(); }
    /// The screen the finger touches, in pixels (a window run gives its own).
    void SetScreen(glm::vec2 pixels) { finger_.screen = pixels; }
    /// The level is won: the game is in its "Win" state.
    bool Won() { return GameState(GetEngine()) == "Win"; }

  private:
    LevelOneRun() = default;
    std::filesystem::path save_;
    ScriptedFinger finger_;  // before the session: the engine polls it until the session goes
    std::unique_ptr<app::GameSession> session_;
};

}  // namespace em::measure
