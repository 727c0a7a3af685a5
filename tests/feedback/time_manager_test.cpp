/*
 * Drives slow motion, freeze frames and a timed particle toggle frame by frame and compares the
 * global time scale, physics step and game clock with hand-worked values. An effect's call already
 * takes its first step, so the frame counts that follow are one short of the full duration. The
 * scale and step live in Time, shared by the whole process, which is why most tests finish by
 * checking that both are back at rest. Frame counts assume sixtieths of a second of real time.
 */
#include "feedback/time_manager.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/clock_fixture.h"
#include "feedback/feedback_types.h"
#include "platform/core/time.h"
#include "platform/particles/particle_system.h"
#include "platform/platform_types.h"

namespace em {
namespace {

// Both registrations run ahead of the base set-up, which has to be called by hand because this
// override replaces it.
class MyTimeManagerTest : public test::ClockFixture {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        ClockFixture::SetUp();
    }
};

TEST_F(MyTimeManagerTest, SlowMotionInIsAStraightLineAndTheStepFollowsTheScale) {
    // The call itself is the first step (t = one frame); 14 frames later t = 0.25 s.
    clock->SlowMotionIn(0.25f, 0.5f);
    EXPECT_TRUE(clock->InSlowMotion());
    Frames(14);
    // Halfway through the 0.5 s: 1 + (0.25 - 1) * 0.5 = 0.625, and the physics step shrinks with
    // it, 0.02 * 0.625 = 0.0125.
    EXPECT_NEAR(Time::TimeScale(), 0.625f, 1e-5f);
    EXPECT_NEAR(Time::FixedDeltaTime(), 0.0125f, 1e-6f);
    Frames(15);
    EXPECT_NEAR(Time::TimeScale(), 0.25f, 1e-5f);
    EXPECT_NEAR(Time::FixedDeltaTime(), 0.005f, 1e-6f);
    Frames(30);
    EXPECT_NEAR(Time::TimeScale(), 0.25f, 1e-5f) << "held until SlowMotionOut";

    // Refused because slow motion still owns the scale; accepting it would drop the scale to 0
    // here.
    clock->FreezeFrame(0.0f, 0.1f);
    EXPECT_NEAR(Time::TimeScale(), 0.25f, 1e-5f) << "no freeze frame during a slow motion";

    clock->SlowMotionOut(0.5f);
    Frames(14);
    EXPECT_NEAR(Time::TimeScale(), 0.625f, 1e-5f) << "back along a straight line";
    EXPECT_TRUE(clock->InSlowMotion());
    Frames(16);
    ExpectAtRest();
    EXPECT_FALSE(clock->InSlowMotion());
    clock->FreezeFrame(0.0f, 0.1f);
    EXPECT_EQ(Time::TimeScale(), 0.0f) << "freeze frames work again";
}

TEST_F(MyTimeManagerTest, SlowMotionInOutClosesTheGapEachFrameThenEasesOutByPhysicsSteps) {
    // The arguments are target scale, hold, ease-in and ease-out: 12 frames in, 30 held, then the
    // way back.
    clock->SlowMotionInOut(0.2f, 0.5f, 0.2f, 0.2f);
    // Each frame lerps from the previous frame's scale: after the first step 1 + (0.2 - 1) / 12.
    EXPECT_NEAR(Time::TimeScale(), 1.0f - 0.8f / 12.0f, 1e-5f);
    const float first = Time::TimeScale();
    Frames(1);
    // The fraction is elapsed time over ease-in time, applied to what is left of the gap. It
    // reaches 12/12 on the last ease-in frame, so the scale lands on the target exactly.
    EXPECT_NEAR(Time::TimeScale(), first + (0.2f - first) * (2.0f / 12.0f), 1e-5f);
    Frames(11);
    EXPECT_NEAR(Time::TimeScale(), 0.2f, 1e-5f) << "reached at the end of the ease-in";
    EXPECT_TRUE(clock->InSlowMotion());
    Frames(31);
    EXPECT_FALSE(clock->InSlowMotion()) << "cleared when the hold ends";
    EXPECT_GT(Time::TimeScale(), 0.2f);
    Frames(60);
    ExpectAtRest();
}

TEST_F(MyTimeManagerTest, FreezeFrameHoldsGameTimeForRealTimeThenRestores) {
    clock->FreezeFrame(0.0f, 0.1f);
    const double before = Time::Now();
    // 0.1 s is six frames. The wait must count real time, since at scale 0 game time would never
    // reach its end.
    Frames(5);
    EXPECT_EQ(Time::Now(), before) << "game time stands still";
    Frames(2);
    ExpectAtRest();
    clock->FreezeFrame(2.0f, 0.1f);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 2.0f) << "a freeze frame's target is not clamped";
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f) << "nor is the step changed";
}

TEST_F(MyTimeManagerTest, ZeroDurationsAndClampedTargets) {
    clock->SlowMotionIn(0.5f, 0.0f);
    // The flag is raised even though a zero duration leaves the scale at 1, so the flag cannot be
    // read off the scale.
    EXPECT_TRUE(clock->InSlowMotion());
    ExpectAtRest();
    clock->SlowMotionIn(3.0f, 0.1f);
    Frames(10);
    ExpectAtRest();  // a target above 1 is clamped to 1
    clock->SlowMotionOut(0.2f);
    Frames(3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(clock->InSlowMotion());
    Frames(12);
    EXPECT_FALSE(clock->InSlowMotion()) << "cleared after the duration even at scale 1";
}

TEST_F(MyTimeManagerTest, NoSlowStepIsLeftBehind) {
    struct Case {
        const char* what;
        std::function<void(MyTimeManager&)> start;
        int frames;
    };
    const Case cases[] = {
        {"in-out without an ease-out",
         [](MyTimeManager& m) { m.SlowMotionInOut(0.1f, 0.1f, 0.1f, 0.0f); }, 20},
        {"slow motion out in no time",
         [](MyTimeManager& m) {
             m.SlowMotionIn(0.0f, 0.05f);
             m.SlowMotionOut(0.0f);
         },
         5},
    };
    // The cases share one clock, so each has to end at rest before the next starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.start(*clock);
        Frames(c.frames);
        ExpectAtRest();
        EXPECT_FALSE(clock->InSlowMotion());
    }
}

TEST_F(MyTimeManagerTest, AManagerDestroyedMidEffectRestoresTime) {
    clock->SlowMotionInOut(0.0f, 5.0f, 0.05f, 1.0f);
    Frames(10);
    // The ease-in takes three frames and the hold five seconds, so frame ten is deep inside the
    // hold with physics stopped.
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Destroy(owner);
    Frames(1);
    ExpectAtRest();
    const uint64_t steps = Time::State().physicsStepCount;
    Frames(3);
    EXPECT_GT(Time::State().physicsStepCount, steps) << "physics runs on";
}

TEST_F(MyTimeManagerTest, MatrixToggleStopsAfterAFifthOfASecondOfGameTime) {
    GameObject* o = GameObject::Create("Matrix");
    // Kept inactive while it is assembled, so the particle reference is set before MatrixManager
    // wakes and stops it.
    o->SetActive(false);
    auto* ps = o->AddComponent<ParticleSystem>();
    auto* matrix = o->AddComponent<MatrixManager>();
    matrix->matrixParticle = ps;
    o->SetActive(true);
    EXPECT_FALSE(ps->IsPlaying()) << "stopped when it wakes";
    matrix->Toggle();
    EXPECT_TRUE(ps->IsPlaying());
    Time::SetTimeScale(0.5f);  // 0.2 s of game time = 24 frames of real time
    Frames(23);
    EXPECT_TRUE(ps->IsPlaying());
    Frames(2);
    EXPECT_FALSE(ps->IsPlaying());
}

}  // namespace
}  // namespace em
