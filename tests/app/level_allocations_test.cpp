// Heap allocations in the frames of level 1 after it has loaded, headless, with the finger of
// the benchmarks (measure/level_one_run.h): the run starts one second in and takes the adding
// gate of each pair, then the mining gate and the shaft, to the win. Allocation counts do not
// depend on the machine's speed or load, so the figure can be held exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "measure/alloc_counter.h"
#include "measure/level_one_run.h"

namespace em {
namespace {

// What it guards: once a level has loaded, no frame of play allocates. Whatever play needs
// (effects, tweens, sequences, event and handler lists, the physics queues and Bullet's storage,
// the win screen, the preferences saved at the first drag) has its room made as the level loads
// or as its object is made. A change that allocates in a frame of play fails it, and the test
// prints the call stack of each allocation.
TEST(LevelAllocations, LevelOnePlayedToTheWinAllocatesNothingAfterItHasLoaded) {
    if (!measure::PooledBuild()) GTEST_SKIP() << "the storage pools are off in sanitizer builds";
    std::string error;
    auto run = measure::LevelOneRun::Open("em-level-allocations", &error);
    ASSERT_TRUE(run) << error;
    run->Session().Frame();  // level 1 loads in the first frame

    long long total = 0;
    long long worst = 0;
    int frames = 0;
    bool won = false;
    measure::ClearSites();
    measure::StartRecordingSites();
    while (frames < 60 * 60 && !won) {
        const long long before = measure::Allocations();
        run->Session().Frame();
        const long long made = measure::Allocations() - before;
        total += made;
        worst = std::max(worst, made);
        ++frames;
        won = run->Won();
    }
    measure::StopRecordingSites();
    ASSERT_TRUE(won) << "the scripted run did not reach the win in " << frames << " frames";
    if (total != 0) measure::PrintSites(50, 14);
    EXPECT_EQ(total, 0) << "in " << frames << " frames, the worst frame " << worst
                        << "; the call stacks of the allocations are printed above (also: "
                           "EM_ALLOC_SITES=1 build/release/bench/game_bench)";
    std::printf("level 1 after load: %lld allocations in %d frames, the worst frame %lld\n", total,
                frames, worst);
}

}  // namespace
}  // namespace em
