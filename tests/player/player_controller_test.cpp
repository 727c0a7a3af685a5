/*
 * Drives a real engine with a scripted finger and checks how a drag across the screen becomes the
 * runner's sideways offset and turn. A test queues pointer events on the fixture's finger and runs
 * a frame: the engine polls the finger, and the physics step smooths the drag and writes the
 * offset to the rig's follower. The expected numbers hold for a physics step of 0.02 s, so the
 * step helper insists that its frame contains exactly one. Tests of the knock-back and of the
 * game-state hooks leave the finger alone, call the controller directly and watch the follow speed
 * and the enabled flags.
 */
#include "player/player_controller.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/time.h"
#include "platform/input/input.h"
#include "player_rig.h"

namespace em {
namespace {

// Pointer events handed to the engine at the next frame.
class Finger final : public InputSource {
  public:
    // Takes x as a fraction of a screen 1280 pixels wide, so 0.2 becomes 256. The height stays at
    // 360, which leaves only the sideways position to vary.
    void Down(float x) { events_.push_back({PointerEvent::Kind::Down, {x * 1280.0f, 360.0f}, 0}); }
    void Move(float x) { events_.push_back({PointerEvent::Kind::Move, {x * 1280.0f, 360.0f}, 0}); }
    // Uses the position recorded by the latest Poll, so a frame must run between a Move and the Up
    // for the release to happen at the finger's newest place.
    void Up() { events_.push_back({PointerEvent::Kind::Up, last_, 0}); }
    void Poll(double, std::vector<PointerEvent>& out) override {
        for (const PointerEvent& e : events_)
            last_ = e.position;
        out.insert(out.end(), events_.begin(), events_.end());
        // Emptied after the hand-over, or the next frame would deliver the same press again.
        events_.clear();
    }

  private:
    std::vector<PointerEvent> events_;
    glm::vec2 last_{0.0f};
};

class PlayerControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        rig.engine->SetInputSource(&finger);
        c = rig.controller;
        c->horizontalInputSensitivity = 1.0f;
        c->furthestLeftOffset = -2.0f;
        c->furthestRightOffset = 2.0f;
        c->rotatePlayerTowardsDirection = true;
        c->rotationSpeed = 1.0f;
        c->minRotationY = -30.0f;
        c->maxRotationY = 30.0f;
        rig.player->Init(rig.track, 0);
        c->OnGameEnter();
        // Must follow OnGameEnter, which sets the follow speed to the rig's forward value of 6 and
        // would overwrite this zero.
        c->SetFollowSpeed(0.0f);  // steering only: the runner stays at the start
        c->canMove = true;
    }
    // The finger is declared after the rig and is therefore destroyed before it, so the engine has
    // to drop its pointer first.
    void TearDown() override { rig.engine->SetInputSource(nullptr); }
    /// One frame holding exactly one physics step of 0.02 s.
    void Step() {
        const uint64_t before = Time::State().physicsStepCount;
        rig.Frame(0.02);
        ASSERT_EQ(Time::State().physicsStepCount, before + 1);
    }
    float Yaw() const { return c->playerArtTransform->LocalEulerAngles().y; }

    test::PlayerRig rig;
    Finger finger;
    PlayerController* c = nullptr;
};

// Second row: the trail closes nine tenths of the gap from 0.2 to 0.7 and stops at 0.65, leaving a
// raw drag of 0.05. The smoothed drag takes 0.14 of that, 0.007, and the offset takes 0.66 of the
// smoothed drag, 0.00462. Third row: the smoothed drag eases from 0.007 towards 0.005 and gives
// 0.00672; 0.66 of it is added to the offset, 0.00462 + 0.0044352 = 0.0090552.
TEST_F(PlayerControllerTest, ADragTrailsLerpsAndEasesTheOffsetByTheStepFactors) {
    // By hand, at 0.02 s: trail factor 0.1, lerp factor 0.14, offset blend 0.66.
    const struct {
        float fingerX;
        float deltaX, deltaXLerp, offset;
    } steps[] = {
        {0.2f, 0.0f, 0.0f, 0.0f},              // pressed: the trail starts at the finger
        {0.7f, 0.05f, 0.007f, 0.00462f},       // trail 0.65
        {0.7f, 0.005f, 0.00672f, 0.0090552f},  // trail 0.695, held still
        {0.7f, 0.0005f, 0.0058492f, 0.01291567f},
    };
    finger.Down(steps[0].fingerX);
    for (const auto& s : steps) {
        SCOPED_TRACE(s.offset);
        // The first row is the press queued before the loop, so it sends no move.
        if (&s != &steps[0]) finger.Move(s.fingerX);
        Step();
        EXPECT_NEAR(c->deltaX, s.deltaX, 1e-6f);
        EXPECT_NEAR(c->deltaXLerp, s.deltaXLerp, 1e-6f);
        EXPECT_NEAR(rig.follower->lateralOffset, s.offset, 1e-6f);
    }
    EXPECT_NEAR(rig.root->GetTransform().Position().x, rig.follower->lateralOffset, 1e-5f)
        << "a halted follower still shows the offset";
}

TEST_F(PlayerControllerTest, TheYawFollowsTheRawDragClampedAndBlended) {
    finger.Down(0.2f);
    Step();
    finger.Move(0.7f);
    Step();  // raw drag 0.05: target yaw 25 degrees, blended by 0.2 from straight ahead
    // Slightly under 0.2 * 25 = 5 degrees, which fits a normalised linear blend of quaternions: 2
    // * atan(0.2 * sin 12.5 / (0.8 + 0.2 * cos 12.5)) is 4.981 degrees.
    EXPECT_NEAR(Yaw(), 4.981f, 0.01f);
    finger.Move(1.0f);
    Step();  // raw drag 0.0345 -> 17.25 degrees
    finger.Down(0.0f);
    for (int i = 0; i < 3; ++i) {
        finger.Move(1.0f - 0.01f * i);
        Step();
    }
    EXPECT_LE(Yaw(), 30.0f + 1e-3f) << "never past the limit";
}

TEST_F(PlayerControllerTest, AReleaseDecaysTheDragAndTheRunnerKeepsItsPlace) {
    finger.Down(0.3f);
    Step();
    finger.Move(0.6f);
    Step();
    finger.Up();
    // The smoothed drag outlives the raw one: it keeps 0.86 of itself per step, so 60 steps leave
    // about a ten-thousandth. Only then is the offset settled enough to be sampled as the place to
    // keep.
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(c->currentMousePos.x, 0.6f, 1e-6f) << "the last place is kept";
    EXPECT_LT(std::abs(c->deltaX), 1e-6f);
    const float kept = rig.follower->lateralOffset;
    EXPECT_GT(kept, 0.0f);
    for (int i = 0; i < 30; ++i)
        Step();
    EXPECT_NEAR(rig.follower->lateralOffset, kept, 1e-4f) << "not recentred";
}

TEST_F(PlayerControllerTest, TheOffsetNeverPassesEitherLimit) {
    // Multiplies the small drag of a 0.02 move far enough to reach the limits within 30 steps.
    c->horizontalInputSensitivity = 100.0f;
    for (const float dir : {1.0f, -1.0f}) {
        SCOPED_TRACE(dir);
        finger.Down(0.5f);
        Step();
        float x = 0.5f;
        float closest = 0.0f;
        for (int i = 0; i < 30; ++i) {
            finger.Move(x += dir * 0.02f);
            Step();
            const float offset = rig.follower->lateralOffset;
            ASSERT_LE(offset, 2.0f);
            ASSERT_GE(offset, -2.0f);
            // Multiplying by the direction turns the left limit into a positive distance, so one
            // maximum serves both sides.
            closest = std::max(closest, dir * offset);
        }
        EXPECT_NEAR(closest, 2.0f, 1e-3f) << "eases up to the limit";
        finger.Up();
        Step();
        // Puts the runner back in the middle, so the leftward pass does not start from the right
        // limit.
        rig.follower->lateralOffset = 0.0f;
    }
}

TEST_F(PlayerControllerTest, APressInAFrameWithoutAPhysicsStepStillStartsTheDragAtTheFinger) {
    // Lifted at the right of the screen, pressed again at the left in a frame too short for a
    // physics step: the runner must not take the jump of the finger for a drag.
    finger.Down(0.8f);
    Step();
    finger.Up();
    Step();
    const float kept = rig.follower->lateralOffset;
    finger.Down(0.3f);
    const uint64_t before = Time::State().physicsStepCount;
    // A quarter of a physics step: the press is polled in this frame, but the steering first runs
    // in a later one.
    rig.Frame(0.005);
    ASSERT_EQ(Time::State().physicsStepCount, before) << "the press frame holds no step";
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_NEAR(c->deltaX, 0.0f, 1e-6f);
    // This check catches a stale trail. Had the trail stayed at 0.8, the raw drag would still fade
    // below 1e-6 within ten steps, but the runner would have slid about 0.03 to the left
    // meanwhile.
    EXPECT_NEAR(rig.follower->lateralOffset, kept, 1e-4f) << "a finger held still moves nothing";
}

TEST_F(PlayerControllerTest, AVerticalOffsetEasesToZeroAtTheSteeringRate) {
    rig.follower->verticalOffset = 1.0f;
    Step();
    // The blend of 0.66 per step leaves 0.34 of the height, and the next step leaves 0.34 of that.
    EXPECT_NEAR(rig.follower->verticalOffset, 0.34f, 1e-6f);
    Step();
    EXPECT_NEAR(rig.follower->verticalOffset, 0.34f * 0.34f, 1e-6f);
}

TEST_F(PlayerControllerTest, WithoutCanMoveTheDragIsMeasuredButNothingMoves) {
    c->canMove = false;
    finger.Down(0.2f);
    Step();
    finger.Move(0.7f);
    Step();
    // The same press and move as in the first steering test, so the raw drag is again 0.05
    // although the offset and the yaw stay at zero.
    EXPECT_NEAR(c->deltaX, 0.05f, 1e-6f);
    EXPECT_EQ(rig.follower->lateralOffset, 0.0f);
    EXPECT_EQ(Yaw(), 0.0f);
}

TEST_F(PlayerControllerTest, AHeldMouseWithoutATouchReadsThePointer) {
    Step();
    InputState& in = Input::State();
    in.touches.clear();
    in.pointerHeld = true;
    // On a 1280 by 720 screen this is 960 / 1280 = 0.75 across and 180 / 720 = 0.25 up or down.
    // The state is written after the frame, so no poll replaces it before it is read.
    in.pointerPosition = {960.0f, 180.0f};
    const glm::vec2 p = PlayerController::NormalisedPointer();
    EXPECT_FLOAT_EQ(p.x, 0.75f);
    EXPECT_FLOAT_EQ(p.y, 0.25f);
    in.touches.push_back({0, {320.0f, 360.0f}, {0, 0}, TouchPhase::Moved});
    EXPECT_FLOAT_EQ(PlayerController::NormalisedPointer().x, 0.25f) << "a touch wins";
}

TEST_F(PlayerControllerTest, TheFirstFrameTurnsMultiTouchOff) {
    Input::SetMultiTouchEnabled(true);
    GameObject::Create("Second")->AddComponent<PlayerController>();
    Step();
    EXPECT_FALSE(Input::MultiTouchEnabled());
}

TEST_F(PlayerControllerTest, HitWallPushesBackAndRecoversOverHalfASecond) {
    c->SetFollowSpeed(6.0f);
    c->HitWall();
    // The ramp runs from -2 to the forward speed of 6 in 0.5 s, so halfway it stands at -2 + 8 *
    // 0.5 = 2.
    EXPECT_EQ(rig.follower->followSpeed, -2.0f);
    for (int i = 0; i < 15; ++i)  // 0.25 s
        rig.Frame(1.0 / 60.0);
    EXPECT_NEAR(rig.follower->followSpeed, 2.0f, 0.01f) << "a straight ramp";
    for (int i = 0; i < 15; ++i)
        rig.Frame(1.0 / 60.0);
    EXPECT_NEAR(rig.follower->followSpeed, 6.0f, 1e-4f);
    EXPECT_FALSE(c->IsRecovering());
}

TEST_F(PlayerControllerTest, ASpeedSetElsewhereEndsTheKnockBackRecovery) {
    using Halt = void (*)(PlayerController&);
    const struct {
        const char* name;
        Halt halt;
    } halts[] = {
        {"mining halt", [](PlayerController& p) { p.SetFollowSpeed(0.0f); }},
        {"win", [](PlayerController& p) { p.OnWinEnter(); }},
        {"loss", [](PlayerController& p) { p.OnLoseEnter(); }},
        {"end sequence", [](PlayerController& p) { p.OnEndSequenceReached(); }},
        {"Ending_Move", [](PlayerController& p) { p.Ending_Move(); }},
        {"level loaded", [](PlayerController& p) { p.OnLevelLoaded(); }},
    };
    for (const auto& h : halts) {
        SCOPED_TRACE(h.name);
        // Undoes the previous case, since some of these hooks disable the follower or the
        // controller.
        c->OnGameEnter();
        c->HitWall();
        rig.Frame(0.1);
        h.halt(*c);
        // Read right after the hook, so the check holds for whatever speed the hook leaves. The 40
        // frames that follow last 0.67 s, longer than the whole recovery, so a ramp still running
        // would show.
        const float speed = rig.follower->followSpeed;
        for (int i = 0; i < 40; ++i)
            rig.Frame(1.0 / 60.0);
        EXPECT_EQ(rig.follower->followSpeed, speed) << "the halted runner stays halted";
        EXPECT_FALSE(c->IsRecovering());
    }
}

TEST_F(PlayerControllerTest, StateHooksSwitchTheRunOnAndOff) {
    c->OnLevelLoaded();
    EXPECT_FALSE(c->Enabled());
    EXPECT_FALSE(rig.follower->Enabled());
    EXPECT_EQ(rig.follower->followSpeed, 0.0f);
    c->_input.active = true;
    c->OnGameEnter();
    EXPECT_TRUE(c->Enabled());
    EXPECT_TRUE(rig.follower->Enabled());
    EXPECT_EQ(rig.follower->followSpeed, 6.0f);
    EXPECT_FALSE(c->_input.active);
    c->Ending_Move();
    EXPECT_FALSE(c->canMove);
    EXPECT_FALSE(rig.follower->Enabled());
    EXPECT_FALSE(rig.noOffset->Enabled());
}

TEST_F(PlayerControllerTest, MoveToPlacesOnThePathWithNoOffsetAndAnUnturnedVisual) {
    rig.follower->lateralOffset = 1.5f;
    rig.follower->verticalOffset = 0.5f;
    c->playerArtTransform->SetLocalEulerAngles({0, 20, 0});
    c->MoveTo(0.5, true);
    const glm::vec3 p = rig.root->GetTransform().Position();
    EXPECT_NEAR(p.x, 0.0f, 1e-5f);
    EXPECT_NEAR(p.y, 0.0f, 1e-5f);
    // Half of the rig's straight track, which is 100 long.
    EXPECT_NEAR(p.z, 50.0f, 1e-4f);
    // The absolute value is taken because a quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::abs(c->playerArtTransform->LocalRotation().w), 1.0f, 1e-6f);
}

}  // namespace
}  // namespace em
