// The game scene headless through level 1 with a scripted finger: start-up to the first frame,
// the mean and worst cost of a frame (logic, physics, sequences, tweens, UI events), and heap
// allocations per frame once the level has loaded (the goal is none). Three runs; prints one
// line each. Then the good autopilot plays the first five levels in a row: per level the mean
// and worst frame cost while it is played, allocations per frame from its first running frame
// to its end screen, and the load: the costliest frame between the end screen of one level and
// the run of the next (the scene reload and the level's template).
//
// Bullet's allocations are counted with operator new's: its storage (the engine's free lists,
// installed as Bullet's allocator) takes its slabs and its large blocks from operator new. With
// EM_ALLOC_SITES=1 it also records the call stack of every allocation in the counted frames and
// prints the call sites, most frequent first, at the end.
//
//   build/release/bench/game_bench
//   EM_ALLOC_SITES=1 build/release/bench/game_bench

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bot/autopilot.h"
#include "bot/level_series.h"
#include "foundations/typed_data.h"
#include "measure/counting_new.h"
#include "measure/level_one_run.h"
#include "platform/content/data_asset.h"
#include "track/gate.h"
#include "track/mining_gate.h"
#include "track/obstacle.h"

namespace {

bool recordSites = false;

// The autopilot as the engine's input source, with the time its looks take. Beside each look it
// also times, not counted in the frame, the scene queries the autopilot made every frame before
// it kept what it found (three walks of the scene for its gates, obstacles and mining gates,
// seven lookups by path): the same frames, so the two figures pair up.
class TimedPilot final : public em::InputSource {
  public:
    explicit TimedPilot(em::bot::Autopilot& pilot) : pilot_(pilot) {
        // Room made up front, so the old queries add nothing to the allocation figures.
        gates_.reserve(1024);
        obstacles_.reserve(1024);
        mines_.reserve(1024);
    }
    void Poll(double now, std::vector<em::PointerEvent>& out) override {
        using Clock = std::chrono::steady_clock;
        const auto t0 = Clock::now();
        pilot_.Poll(now, out);
        const auto t1 = Clock::now();
        pilotUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
        const em::Scene& scene = em::Engine::Current().ActiveScene();
        const auto t2 = Clock::now();
        for (const char* path : {"Transition/Cover", "WinCanvas", "FailCanvas", "HudCanvas",
                                 "MenuCanvas/StartArea", "Player", "Player/Tag/Label"})
            sink_ += scene.Find(path) != nullptr;
        gates_.clear();
        scene.FindObjectsOfType(gates_);
        obstacles_.clear();
        scene.FindObjectsOfType(obstacles_);
        mines_.clear();
        scene.FindObjectsOfType(mines_);
        sink_ += gates_.size() + obstacles_.size() + mines_.size();
        oldQueriesUs += std::chrono::duration<double, std::micro>(Clock::now() - t2).count();
    }
    double pilotUs = 0, oldQueriesUs = 0;

  private:
    em::bot::Autopilot& pilot_;
    std::vector<em::Gate*> gates_;
    std::vector<em::Obstacle*> obstacles_;
    std::vector<em::MiningGate*> mines_;
    size_t sink_ = 0;
};

// The good autopilot through `levels` levels from the first; one line per level and a total.
int BotLevels(int levels) {
    using namespace em;
    using Clock = std::chrono::steady_clock;
    std::string error;
    // The game the scripted run starts, the autopilot playing instead of the finger.
    auto run = measure::LevelOneRun::Open("em_game_bench_bot", &error);
    if (!run) {
        std::fprintf(stderr, "game_bench: %s\n", error.c_str());
        return 2;
    }
    app::GameSession* session = &run->Session();
    bot::Autopilot pilot(bot::Style::Good, 1);
    bot::LevelSeries series(levels);
    TimedPilot timed(pilot);
    session->GetEngine().SetInputSource(&timed);
    struct Level {
        int number = -1;
        int frames = 0;
        double total = 0, worst = 0, loadUs = 0, pilotUs = 0, oldQueriesUs = 0;
        long long allocs = 0;
    };
    Level current, all;
    double between = 0;  // the costliest frame since the last level was played
    int played = 0;
    bool playing = false;
    double worstAll = 0;
    for (int frame = 0; frame < 60 * 60 * 20 && !series.Finished(); ++frame) {
        if (recordSites) measure::StartRecordingSites();
        const long long a0 = measure::Allocations();
        const double pilot0 = timed.pilotUs, old0 = timed.oldQueriesUs;
        const auto f0 = Clock::now();
        session->Frame();
        const double oldUs = timed.oldQueriesUs - old0;
        const double us =
            std::chrono::duration<double, std::micro>(Clock::now() - f0).count() - oldUs;
        const long long allocs = measure::Allocations() - a0;
        measure::StopRecordingSites();
        series.AfterFrame();
        const std::string phase = bot::CurrentPhase();
        const bool play = phase == "InGame" || phase == "Mining" || phase == "EndOfLevel";
        measure::CommitSites(play);  // keep the stacks of the frames the level's figure counts
        if (play && !playing) {
            current = Level{};
            const auto* number = AssetRegistry::Find<IntScriptableData>("LevelNumber");
            current.number = number ? number->Value() : -1;
            current.loadUs = between;
            between = 0;
        }
        if (play) {
            ++current.frames;
            current.total += us;
            current.worst = std::max(current.worst, us);
            current.allocs += allocs;
            current.pilotUs += timed.pilotUs - pilot0;
            current.oldQueriesUs += oldUs;
        } else {
            between = std::max(between, us);
        }
        if (!play && playing) {
            std::printf(
                "game_bench: bot=good level=%d frames=%d mean_us=%.1f worst_us=%.1f "
                "allocs_per_frame=%.2f (total %lld) load_ms=%.2f pilot_us=%.2f "
                "(its old queries %.2f)\n",
                current.number, current.frames, current.total / current.frames, current.worst,
                static_cast<double>(current.allocs) / current.frames, current.allocs,
                current.loadUs / 1000.0, current.pilotUs / current.frames,
                current.oldQueriesUs / current.frames);
            ++played;
            all.frames += current.frames;
            all.total += current.total;
            all.allocs += current.allocs;
            all.pilotUs += current.pilotUs;
            all.oldQueriesUs += current.oldQueriesUs;
            all.loadUs = std::max(all.loadUs, current.loadUs);
            worstAll = std::max(worstAll, current.worst);
        }
        playing = play;
    }
    if (all.frames > 0)
        std::printf(
            "game_bench: bot=good levels=%d (won %d) frames=%d mean_us=%.1f worst_us=%.1f "
            "allocs_per_frame=%.2f worst_load_ms=%.2f pilot_us=%.2f (its old queries %.2f) (the "
            "first level loads at start-up)\n",
            played, series.Wins(), all.frames, all.total / all.frames, worstAll,
            static_cast<double>(all.allocs) / all.frames, all.loadUs / 1000.0,
            all.pilotUs / all.frames, all.oldQueriesUs / all.frames);
    return series.Finished() ? 0 : 1;
}

}  // namespace

int main() {
    using namespace em;
    using Clock = std::chrono::steady_clock;
    const char* sitesEnv = std::getenv("EM_ALLOC_SITES");
    recordSites = sitesEnv && *sitesEnv && *sitesEnv != '0';
    for (int run = 0; run < 3; ++run) {
        const auto t0 = Clock::now();
        std::string error;
        auto levelOne = measure::LevelOneRun::Open("em_game_bench", &error);
        if (!levelOne) {
            std::fprintf(stderr, "game_bench: %s\n", error.c_str());
            return 2;
        }
        app::GameSession* session = &levelOne->Session();
        session->Frame();
        const double startupMs =
            std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        // Level 1 is loaded at the first frame (the menu's entry); everything after is play.
        const long long allocStart = measure::Allocations();
        double total = 0, worst = 0;
        int frames = 0;
        long long worstAllocs = 0;
        while (frames < 60 * 60 && !levelOne->Won()) {
            const long long a0 = measure::Allocations();
            if (recordSites && run == 0) measure::StartRecordingSites();
            const auto f0 = Clock::now();
            session->Frame();
            measure::StopRecordingSites();
            measure::CommitSites(run == 0);
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - f0).count();
            worstAllocs = std::max(worstAllocs, measure::Allocations() - a0);
            total += us;
            worst = std::max(worst, us);
            ++frames;
        }
        const long long allocs = measure::Allocations() - allocStart;
        const bool won = levelOne->Won();
        std::printf(
            "game_bench: run=%d startup_ms=%.1f frames=%d won=%d mean_us=%.1f worst_us=%.1f "
            "allocs_per_frame=%.2f (total %lld, worst frame %lld)\n",
            run, startupMs, frames, won ? 1 : 0, total / frames, worst,
            static_cast<double>(allocs) / frames, allocs, worstAllocs);
    }
    if (recordSites) {
        std::printf("game_bench: the scripted run's allocations after load (run 0):\n");
        measure::PrintSites(2000, 12);
        measure::ClearSites();
    }
    const int result = BotLevels(5);
    if (recordSites) {
        std::printf("game_bench: the autopilot's allocations while its levels are played:\n");
        measure::PrintSites(2000, 12);
    }
    return result;
}
