#pragma once
// Level 1 of the shipped game as the benchmarks play it: a fresh save folder, the game started
// as the program starts it, and a finger that starts the run and takes the adding gate of each
// pair (the line of the whole-game test), until the level is won.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"

namespace em::bench {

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
    return {{at, K::Down, 0.5f},        {at + 0.2, K::Move, 0.4f}, {at + 3.5, K::Move, 0.6f},
            {at + 6.8, K::Move, 0.4f},  {at + 9.0, K::Move, 0.5f}, {at + 10.0, K::Up, 0.5f}};
}

/// The name of the game's current state ("none" before the machine runs).
inline std::string GameState(Engine& engine) {
    GameObject* flow = engine.ActiveScene().Find("Flow");
    auto* m = flow ? flow->GetComponent<StateMachineManager>() : nullptr;
    return m && m->Runner() && m->Runner()->CurrentState()
               ? std::string(m->Runner()->CurrentState()->Name())
               : "none";
}

inline std::filesystem::path FreshSave(const char* name) {
    const auto p = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

inline app::RunOptions GameOptions() {
    app::RunOptions o;
    o.headless = true;
    o.scene = "Game";
    o.contentDir = std::filesystem::path(EM_SOURCE_DIR) / "content";
    return o;
}

}  // namespace em::bench
