/*
 * Drives Transform tweens with a real Engine at a fixed 60 frames per second and checks positions,
 * scales, angles and tween lifetimes. Each test creates its Engine before any object, starts
 * tweens, then advances time with frames. The expected values follow from counting those frames
 * against the delays and durations.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/tween/transform_tweens.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

void Frames(Engine& e, int n) {
    for (int i = 0; i < n; ++i)
        e.RunFrame(kFrame);
}

TEST(TransformTweens, MoveReadsItsStartWhenItBeginsAndLandsOnTheTarget) {
    Engine engine;
    Transform& t = GameObject::Create("box")->GetTransform();
    bool done = false;
    Tweens::Move(t, {6, 0, 0}, 0.5f).SetDelay(0.1f).OnComplete([&] { done = true; });
    t.SetPosition({2, 0, 0});  // moved before the delay ends: the tween starts from here
    // Six frames are 0.1 s, just the length of the delay, so the box has hardly left its new
    // start.
    Frames(engine, 6);
    EXPECT_NEAR(t.Position().x, 2.0f, 1e-4f);
    Frames(engine, 15);  // 0.35 s: halfway in time; out-quad is 3/4 of the way there
    // Gives 5. A start read at the call, with the box at 0, would give 4.5 and fail.
    EXPECT_NEAR(t.Position().x, 2.0f + 4.0f * 0.75f, 0.05f);
    Frames(engine, 20);
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(t.Position().x, 6.0f);
}

TEST(TransformTweens, SpeedBasedRunsMeasureTheirDistanceWhenTheyBegin) {
    Engine engine;
    Transform& mover = GameObject::Create("mover")->GetTransform();
    Transform& turner = GameObject::Create("turner")->GetTransform();
    // 4 units per second; the object is put 2 units from the target during the delay.
    const TweenHandle move =
        Tweens::Move(mover, {10, 0, 0}, 4.0f).SetSpeedBased(true).SetDelay(0.1f);
    // Leaves 2 units to go, so the run takes 2 / 4 = 0.5 s; from the origin it would be 2.5 s.
    mover.SetPosition({8, 0, 0});
    // 90 degrees per second through a quarter turn.
    const TweenHandle turn =
        Tweens::LocalRotate(turner, glm::vec3(0, 90, 0), 90.0f).SetSpeedBased(true);
    // Seven frames are about 0.117 s, just past the 0.1 s delay: the distance, and so the
    // duration, is known only from then on.
    Frames(engine, 7);
    EXPECT_NEAR(move.Duration(), 0.5f, 1e-4f);
    EXPECT_NEAR(turn.Duration(), 1.0f, 1e-3f);
    Frames(engine, 60);
    EXPECT_FALSE(move.IsActive());
    EXPECT_FLOAT_EQ(mover.Position().x, 10.0f);
}

TEST(TransformTweens, PunchAndJumpEndWhereTheyShould) {
    Engine engine;
    Transform& a = GameObject::Create("a")->GetTransform();
    Transform& b = GameObject::Create("b")->GetTransform();
    a.SetLocalScale(glm::vec3(2.0f));
    Tweens::PunchScale(a, glm::vec3(0.5f), 0.3f, 6, 0.5f);
    Tweens::Jump(b, {0, 0, 4}, 1.5f, 2, 0.4f);
    float highest = 0.0f;
    // Thirty frames are 0.5 s, enough for both the 0.3 s punch and the 0.4 s jump to finish.
    for (int i = 0; i < 30; ++i) {
        engine.RunFrame(kFrame);
        // The jump ends back at height 0, so its peak has to be caught on the way. It may fall
        // between two frames, hence the loose tolerance below.
        highest = std::max(highest, b.Position().y);
    }
    EXPECT_EQ(a.LocalScale(), glm::vec3(2.0f)) << "a punch comes back to rest";
    EXPECT_NEAR(b.Position().z, 4.0f, 1e-5f);
    EXPECT_NEAR(b.Position().y, 0.0f, 1e-5f);
    EXPECT_NEAR(highest, 1.5f, 0.05f);
}

TEST(TransformTweens, GameTimeTweensFreezeAtTimeScaleZeroRealTimeOnesGoOn) {
    Engine engine;
    Transform& game = GameObject::Create("g")->GetTransform();
    Transform& real = GameObject::Create("r")->GetTransform();
    Tweens::LocalMove(game, {1, 0, 0}, 0.2f);
    Tweens::LocalMove(real, {1, 0, 0}, 0.2f).SetRealTime(true);
    // Set before the first frame, so the game-time tween never gets any time and its position can
    // be compared exactly with 0.
    Time::SetTimeScale(0.0f);
    // About 0.33 s of real time, past the 0.2 s the real-time tween needs.
    Frames(engine, 20);
    EXPECT_EQ(game.LocalPosition().x, 0.0f);
    EXPECT_FLOAT_EQ(real.LocalPosition().x, 1.0f);
}

TEST(TransformTweens, EndWhenTheirObjectIsDestroyedAndCanBeKilledByTarget) {
    Engine engine;
    GameObject* doomed = GameObject::Create("doomed");
    Transform& kept = GameObject::Create("kept")->GetTransform();
    // An endless loop cannot finish by itself, so its absence later is due to the destroyed
    // object.
    Tweens::Scale(doomed->GetTransform(), 3.0f, 1.0f).SetLoops(-1, LoopType::Yoyo);
    Tweens::Scale(kept, 3.0f, 1.0f).SetLoops(-1);
    Tweens::LocalRotate(kept, glm::vec3(0, 90, 0), 1.0f);
    Destroy(doomed);
    // Also lets the two tweens on the kept object begin before they are killed.
    Frames(engine, 2);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 2) << "the destroyed object's loop has ended";
    EXPECT_EQ(Tweens::Kill(kept, true), 2);
    // The endless loop has no last pass, yet completing it still applies the end of a pass.
    EXPECT_FLOAT_EQ(kept.LocalScale().x, 3.0f) << "killed with completing: at the end value";
    EXPECT_NEAR(kept.LocalEulerAngles().y, 90.0f, 1e-3f);
}

}  // namespace
}  // namespace em
