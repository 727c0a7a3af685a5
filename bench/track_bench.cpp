// A full level of the track demo, headless, as a player plays it: the shipped TrackDemo scene,
// the scripted tap and steering of tests/data/track_demo/steer.json (four value gates, the
// boulder, the crystal, a passed and a failed mining gate, the end shaft), from the first frame
// after the level has loaded to the frame of the win. Frames are exactly 1/60 s. Prints the
// mean and worst frame cost (and the frame the worst was), the 99th percentile, and the heap
// allocations per frame with the frames that allocated most.
//
//   build/release/bench/track_bench [runs]

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "measure/counting_new.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/input/scripted_input.h"
#include "track/ending_manager.h"

namespace {

using namespace em;
using Clock = std::chrono::steady_clock;

struct FrameCost {
    int frame;
    double us;
    long long allocations;
};

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::filesystem::path save = std::filesystem::temp_directory_path() / "em_track_bench";
    std::vector<FrameCost> all;
    int wins = 0;
    for (int run = 0; run < runs; ++run) {
        std::filesystem::remove_all(save);
        // Started as the program starts the game, so the figures are the game's.
        app::RunOptions options;
        options.headless = true;
        options.scene = "TrackDemo";
        options.contentDir = EM_SOURCE_DIR "/content";
        std::string error;
        std::unique_ptr<app::GameSession> session = app::GameSession::Open(options, save, &error);
        if (!session) {
            std::fprintf(stderr, "track_bench: %s\n", error.c_str());
            return 2;
        }
        Engine& engine = session->GetEngine();
        auto script =
            ScriptedInput::FromFile(EM_SOURCE_DIR "/tests/data/track_demo/steer.json", &error);
        if (!script) {
            std::fprintf(stderr, "track_bench: %s\n", error.c_str());
            return 2;
        }
        engine.SetInputSource(&*script);
        engine.RunFrame(1.0 / 60.0);  // the menu: the level is loaded here
        GameObject* winScreen = engine.ActiveScene().Find("WinCanvas");
        for (int frame = 1; frame < 3600; ++frame) {
            const long long a0 = measure::Allocations();
            const auto t0 = Clock::now();
            engine.RunFrame(1.0 / 60.0);
            const auto t1 = Clock::now();
            all.push_back({frame, std::chrono::duration<double, std::micro>(t1 - t0).count(),
                           measure::Allocations() - a0});
            if (winScreen && winScreen->ActiveSelf()) {
                ++wins;
                break;
            }
        }
        engine.SetInputSource(nullptr);
    }
    std::filesystem::remove_all(save);
    if (all.empty() || wins != runs) {
        std::fprintf(stderr, "track_bench: %d of %d runs reached the win\n", wins, runs);
        return 1;
    }

    double sum = 0;
    long long allocations = 0;
    int allocatingFrames = 0;
    for (const FrameCost& f : all) {
        sum += f.us;
        allocations += f.allocations;
        if (f.allocations > 0) ++allocatingFrames;
    }
    std::vector<FrameCost> byCost = all;
    std::sort(byCost.begin(), byCost.end(),
              [](const FrameCost& a, const FrameCost& b) { return a.us > b.us; });
    std::vector<double> sorted;
    for (const FrameCost& f : all)
        sorted.push_back(f.us);
    std::sort(sorted.begin(), sorted.end());
    const size_t n = all.size();
    std::printf(
        "track_bench: %d runs start to win, %zu frames after load (%zu per run); frame cost mean "
        "%.1f us, median %.1f us, p99 %.1f us, worst %.1f us (frame %d, t %.2f s)\n",
        runs, n, n / static_cast<size_t>(runs), sum / static_cast<double>(n), sorted[n / 2],
        sorted[n * 99 / 100], byCost[0].us, byCost[0].frame, byCost[0].frame / 60.0);
    // The win frame stores the balance (a file written and renamed): the worst frame of play
    // leaves it out.
    double worstPlay = 0;
    int worstPlayFrame = 0;
    for (size_t i = 0; i < n; ++i) {
        const bool winFrame = i + 1 == n || all[i + 1].frame < all[i].frame;
        if (!winFrame && all[i].us > worstPlay) {
            worstPlay = all[i].us;
            worstPlayFrame = all[i].frame;
        }
    }
    std::printf(
        "track_bench: worst frame of play (the win frame, which writes the save, left out) "
        "%.1f us (frame %d, t %.2f s)\n",
        worstPlay, worstPlayFrame, worstPlayFrame / 60.0);
    std::printf(
        "track_bench: allocations %.2f per frame (%lld in all); %d of %zu frames allocate\n",
        static_cast<double>(allocations) / static_cast<double>(n), allocations, allocatingFrames,
        n);
    std::vector<FrameCost> byAlloc(all.begin(), all.begin() + static_cast<long>(n / runs));
    std::sort(byAlloc.begin(), byAlloc.end(),
              [](const FrameCost& a, const FrameCost& b) { return a.allocations > b.allocations; });
    std::printf("track_bench: most allocating frames of the first run:");
    for (size_t i = 0; i < std::min<size_t>(8, byAlloc.size()); ++i)
        std::printf(" %d (t %.2f s): %lld;", byAlloc[i].frame, byAlloc[i].frame / 60.0,
                    byAlloc[i].allocations);
    std::printf("\n");
    if (std::getenv("TRACK_BENCH_LIST")) {
        for (size_t i = 0; i < n / static_cast<size_t>(runs); ++i)
            if (all[i].allocations > 0) std::printf("%d:%lld ", all[i].frame, all[i].allocations);
        std::printf("\n");
    }
    std::printf("track_bench: slowest frames:");
    for (size_t i = 0; i < std::min<size_t>(6, byCost.size()); ++i)
        std::printf(" %d (t %.2f s) %.0f us;", byCost[i].frame, byCost[i].frame / 60.0,
                    byCost[i].us);
    std::printf("\n");
    return 0;
}
