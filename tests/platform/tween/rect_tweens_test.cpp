/*
 * Runs RectTransform tweens through a real Engine, frame by frame at 60 per second, and reads the
 * rectangle's fields afterwards. The fixture gives each test its own engine and one rectangle, and
 * time moves only when a test calls Seconds.
 */
#include "platform/tween/rect_tweens.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/ui/rect_transform.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class RectTweensTest : public ::testing::Test {
  protected:
    // Rounds to the nearest whole frame, so a quotient just under 12 still runs 12 frames for 0.2
    // s.
    void Seconds(double s) {
        for (int i = 0, n = static_cast<int>(s / kFrame + 0.5); i < n; ++i)
            engine.RunFrame(kFrame);
    }

    // Must stay above rect: members are initialised in this order, so the engine exists when
    // Create runs.
    Engine engine;
    RectTransform* rect = GameObject::Create("hint")->AddComponent<RectTransform>();
};

TEST_F(RectTweensTest, LoopingSlideRestsAtItsFirstPointBeforeEveryPass) {
    // A hint sliding from A (0, 0) to B (300, 0): sits at A for 1 s, moves for 1 s, jumps back.
    rect->anchoredPosition = {0, 0};
    Tweens::AnchorPos(*rect, {300, 0}, 1.0f)
        .SetEase(Ease::Linear)
        .SetDelay(1.0f, true)
        .SetLoops(-1);
    struct Probe {
        double at;  // seconds since the start
        float x;
    };
    // One cycle is 2 s, so 1.95 is 0.95 through the first move (285) and 2.25 is in the second
    // rest. A delay before the first pass only would show 75 there.
    const Probe probes[] = {{0.5, 0}, {1.5, 150}, {1.95, 285}, {2.25, 0}, {2.9, 0}, {3.5, 150}};
    double now = 0.0;
    for (const Probe& p : probes) {
        Seconds(p.at - now);
        now = p.at;
        // The slide covers 5 units per frame, so being a single frame off already fails.
        EXPECT_NEAR(rect->anchoredPosition.x, p.x, 2.0f) << "at " << p.at;
    }
}

TEST_F(RectTweensTest, SpeedBasedRunsMeasureTheDistanceFromWhereTheyBegin) {
    // 100 units per second; the element is moved during the delay, so the run is 200 long.
    rect->anchoredPosition = {0, 0};
    const TweenHandle h =
        Tweens::AnchorPos(*rect, {300, 0}, 100.0f).SetSpeedBased(true).SetDelay(0.5f);
    Seconds(0.25);
    rect->anchoredPosition = {100, 0};
    Seconds(0.5);
    // From 100 to 300 at 100 units per second is 2 s; measuring from the position at the call
    // would give 3.
    EXPECT_FLOAT_EQ(h.Duration(), 2.0f);
    Seconds(2.0);
    EXPECT_FALSE(h.IsActive());
    EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 300.0f);
}

TEST_F(RectTweensTest, AnchorsAndSizeLandOnTheirTargetsAndEndWithTheRectangle) {
    Tweens::Anchors(*rect, {0, 0}, {1, 1}, 0.25f);
    Tweens::SizeDelta(*rect, {-20, -40}, 0.25f).SetDelay(0.1f);
    Seconds(0.2);
    // 0.2 s of 0.25 is 0.8 of the time, where the default OutQuad has covered 0.96 of the way.
    EXPECT_GT(rect->anchorMax.x, 0.5f);
    EXPECT_LT(rect->anchorMax.x, 1.0f);
    Seconds(0.3);
    EXPECT_EQ(rect->anchorMin, glm::vec2(0, 0));
    EXPECT_EQ(rect->anchorMax, glm::vec2(1, 1));
    EXPECT_EQ(rect->sizeDelta, glm::vec2(-20, -40));

    // Loops forever, so only the destruction below can end it.
    Tweens::AnchorPos(*rect, {50, 50}, 1.0f).SetLoops(-1);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 1);
    Destroy(&rect->GetGameObject());
    Seconds(0.05);
    EXPECT_EQ(engine.Tweens().ActiveCount(), 0);
}

}  // namespace
}  // namespace em
