// Heap allocations in the frames of level 1 after it has loaded, headless, with the finger of
// the benchmark (bench/game_bench): the run starts one second in and takes the adding gate of
// each pair, then the mining gate and the shaft, to the win. Allocation counts do not depend
// on the machine's speed or load, so the figure can be held exactly.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/game_session.h"
#include "common/alloc_count.h"
#include "common/shipped_run.h"
#include "common/temp_folder.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"

namespace em {
namespace {

// A finger whose steps are all made before the first frame: polling it allocates nothing.
class StepFinger final : public InputSource {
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

bool Won(Engine& engine) {
    GameObject* flow = engine.ActiveScene().Find("Flow");
    auto* m = flow ? flow->GetComponent<StateMachineManager>() : nullptr;
    return m && m->Runner() && m->Runner()->CurrentState() &&
           m->Runner()->CurrentState()->Name() == std::string_view("Win");
}

TEST(LevelAllocations, LevelOnePlayedToTheWinAllocatesOnlyAtItsKnownOneOffMoments) {
    if (!test::PooledBuild()) GTEST_SKIP() << "the storage pools are off in sanitizer builds";
#ifndef NDEBUG
    GTEST_SKIP() << "held in optimised builds: a debug build's routine frames outgrow the pool";
#endif
    const auto save = test::FreshFolder("em-level-allocations");
    std::string error;
    auto session = app::GameSession::Open(test::ShippedRun("Game", save), save, &error);
    ASSERT_TRUE(session) << error;
    StepFinger finger;
    finger.screen = glm::vec2(session->GetEngine().GetInput().screenSize);
    using K = PointerEvent::Kind;
    finger.steps = {{1.0, K::Down, 0.5f}, {1.2, K::Move, 0.4f},  {4.5, K::Move, 0.6f},
                    {7.8, K::Move, 0.4f}, {10.0, K::Move, 0.5f}, {11.0, K::Up, 0.5f}};
    session->GetEngine().SetInputSource(&finger);
    session->Frame();  // level 1 loads in the first frame

    long long total = 0;
    long long worst = 0;
    int frames = 0;
    bool won = false;
    while (frames < 60 * 60 && !won) {
        const long long before = test::Allocations();
        session->Frame();
        const long long made = test::Allocations() - before;
        total += made;
        worst = std::max(worst, made);
        ++frames;
        won = Won(session->GetEngine());
    }
    ASSERT_TRUE(won) << "the scripted run did not reach the win in " << frames << " frames";
    // What is left (run alone, 21 in 2,352 frames, the same every run): the tool swing's first
    // animation-event listeners and a few first-time subscriptions and list growths (the
    // preferences saved when the first drag hides the tutorial hand allocate nothing now).
    // Lower the figure as they go; never raise it.
    constexpr long long kCeiling = 21;
    EXPECT_LE(total, kCeiling) << "in " << frames << " frames, the worst frame " << worst;
    std::printf("level 1 after load: %lld allocations in %d frames, the worst frame %lld\n", total,
                frames, worst);
    session.reset();
    std::filesystem::remove_all(save);
}

}  // namespace
}  // namespace em
