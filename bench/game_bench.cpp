// The game scene headless through level 1 with a scripted finger: start-up to the first frame,
// the mean and worst cost of a frame (logic, physics, sequences, tweens, UI events), and heap
// allocations per frame once the level has loaded (the goal is none). Three runs; prints one
// line each.
//
//   build/release/bench/game_bench

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "alloc_counter.h"
#include "game_run.h"

int main() {
    using namespace em;
    using Clock = std::chrono::steady_clock;
    for (int run = 0; run < 3; ++run) {
        const auto save = bench::FreshSave("em_game_bench");
        const auto t0 = Clock::now();
        std::string error;
        auto session = app::GameSession::Open(bench::GameOptions(), save, &error);
        if (!session) {
            std::fprintf(stderr, "game_bench: %s\n", error.c_str());
            return 2;
        }
        bench::ScriptedFinger finger;
        finger.screen = glm::vec2(session->GetEngine().GetInput().screenSize);
        // The cover a scene starts under is gone after 0.45 s; the run starts at 1 s.
        finger.steps = bench::WinningLine(1.0);
        session->GetEngine().SetInputSource(&finger);
        session->Frame();
        const double startupMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();

        // Level 1 is loaded at the first frame (the menu's entry); everything after is play.
        const long long allocStart = bench::Allocations();
        double total = 0, worst = 0;
        int frames = 0;
        long long worstAllocs = 0;
        while (frames < 60 * 60 && bench::GameState(session->GetEngine()) != "Win") {
            const long long a0 = bench::Allocations();
            const auto f0 = Clock::now();
            session->Frame();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - f0).count();
            worstAllocs = std::max(worstAllocs, bench::Allocations() - a0);
            total += us;
            worst = std::max(worst, us);
            ++frames;
        }
        const long long allocs = bench::Allocations() - allocStart;
        const bool won = bench::GameState(session->GetEngine()) == "Win";
        std::printf(
            "game_bench: run=%d startup_ms=%.1f frames=%d won=%d mean_us=%.1f worst_us=%.1f "
            "allocs_per_frame=%.2f (total %lld, worst frame %lld)\n",
            run, startupMs, frames, won ? 1 : 0, total / frames, worst,
            static_cast<double>(allocs) / frames, allocs, worstAllocs);
        session.reset();
        std::filesystem::remove_all(save);
    }
    return 0;
}
