// The runner demo's level run headless, as the game runs it: the shipped RunnerDemo scene with
// its timed sequence switched off, the first sub-level loaded, the run entered and a finger
// dragging from side to side (a sine of 0.35 screen widths every 2.4 s). Steady state is taken
// after 120 frames; the runner is put back at the start whenever it reaches the end, so every
// frame is a running frame. Then the cost of one SetLevel: the old level destroyed, the new
// one instantiated, the player started on it (its clones reused), with the end-of-frame flush
// of the destroyed level and the write of the saved progress timed apart. Prints three lines.
//
//   build/release/bench/player_bench [frames]

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "flow/level_loader.h"
#include "measure/counting_new.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "player/player.h"
#include "player/player_controller.h"

namespace {

using namespace em;
using Clock = std::chrono::steady_clock;

// A finger that went down at the start and sways across the screen.
class SwayingFinger final : public InputSource {
  public:
    void Poll(double t, std::vector<PointerEvent>& out) override {
        const float x =
            640.0f + 448.0f * static_cast<float>(std::sin(2.0 * std::numbers::pi * t / 2.4));
        out.push_back({down_ ? PointerEvent::Kind::Move : PointerEvent::Kind::Down, {x, 300}, 0});
        down_ = true;
    }

  private:
    bool down_ = false;
};

double Micros(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(240, std::atoi(argv[1])) : 3600;
    const std::filesystem::path save = std::filesystem::temp_directory_path() / "em_player_bench";
    std::filesystem::remove_all(save);
    // Started as the program starts the game, so the figures are the game's.
    app::RunOptions options;
    options.headless = true;
    options.scene = "RunnerDemo";
    options.contentDir = EM_SOURCE_DIR "/content";
    std::string error;
    std::unique_ptr<app::GameSession> session = app::GameSession::Open(options, save, &error);
    if (!session) {
        std::fprintf(stderr, "player_bench: %s\n", error.c_str());
        return 2;
    }
    Engine& engine = session->GetEngine();
    engine.ActiveScene().Find("Demo")->SetActive(false);
    SwayingFinger finger;
    engine.SetInputSource(&finger);
    engine.RunFrame(1.0 / 60.0);

    LevelLoader* loader = LevelLoader::Instance();
    Player* player = Player::Instance();
    PlayerController* controller = PlayerController::Instance();
    if (!loader || !player || !controller) return 2;
    loader->SetLevel();
    controller->OnGameEnter();
    player->StartRace();

    // The run -----------------------------------------------------------------------------
    constexpr int kWarmUp = 120;
    std::vector<double> us;
    us.reserve(static_cast<size_t>(frames));
    long long allocations = 0;
    int restarts = 0;
    for (int i = 0; i < frames; ++i) {
        PathFollower* f = controller->_splineFollowerRoot.Get();
        if (f && f->AtEnd()) {
            controller->MoveTo(0.0, false);
            ++restarts;
        }
        const long long a0 = measure::Allocations();
        const auto t0 = Clock::now();
        engine.RunFrame(1.0 / 60.0);
        const auto t1 = Clock::now();
        if (i >= kWarmUp) {
            us.push_back(Micros(t1 - t0));
            allocations += measure::Allocations() - a0;
        }
    }
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    const size_t n = us.size();
    std::printf(
        "player_bench run: %zu steady frames (of %d, %d restarts), mean %.1f us, median %.1f us, "
        "p99 %.1f us, allocations %.3f per frame (%lld in all)\n",
        n, frames, restarts, sum / static_cast<double>(n), us[n / 2], us[n * 99 / 100],
        static_cast<double>(allocations) / static_cast<double>(n), allocations);

    // SetLevel ----------------------------------------------------------------------------
    double phaseUs[static_cast<int>(FramePhase::Count)] = {};
    Clock::time_point phaseStart;
    bool measuring = false;
    engine.phaseObserver = [&](FramePhase p, bool begin) {
        if (!measuring) return;
        if (begin)
            phaseStart = Clock::now();
        else
            phaseUs[static_cast<int>(p)] += Micros(Clock::now() - phaseStart);
    };
    constexpr int kLoads = 200;
    std::vector<double> load, flush;
    long long loadAllocations = 0;
    for (int i = 0; i < kLoads; ++i) {
        loader->NextLevel();
        const long long a0 = measure::Allocations();
        const auto t0 = Clock::now();
        loader->SetLevel();
        const auto t1 = Clock::now();
        measuring = true;
        loadAllocations += measure::Allocations() - a0;
        engine.RunFrame(1.0 / 60.0);
        const auto t2 = Clock::now();
        measuring = false;
        load.push_back(Micros(t1 - t0));
        flush.push_back(Micros(t2 - t1));
    }
    std::sort(load.begin(), load.end());
    std::sort(flush.begin(), flush.end());
    std::printf(
        "player_bench SetLevel: %d loads alternating two levels, median %.1f us (p99 %.1f us), "
        "%lld allocations each; the next frame with its destroy flush median %.1f us\n",
        kLoads, load[kLoads / 2], load[kLoads * 99 / 100], loadAllocations / kLoads,
        flush[kLoads / 2]);
    const double destroys = phaseUs[static_cast<int>(FramePhase::Destroys)] / kLoads;
    const double prefs = phaseUs[static_cast<int>(FramePhase::PreferenceFlush)] / kLoads;
    const double firsts = phaseUs[static_cast<int>(FramePhase::FirstFrame)] / kLoads;
    std::printf(
        "player_bench SetLevel's next frame, mean per load: first frames of the new level %.1f us, "
        "destroying the old level %.1f us, writing the saved progress to disk %.1f us\n",
        firsts, destroys, prefs);
    engine.SetInputSource(nullptr);
    std::filesystem::remove_all(save);
    return 0;
}
