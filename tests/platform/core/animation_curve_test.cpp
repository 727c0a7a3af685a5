#include "platform/core/animation_curve.h"

#include <gtest/gtest.h>

namespace em {
namespace {

// Slope of the curve just after (side = +1) or just before (side = -1) time t.
float SlopeAt(const AnimationCurve& c, float t, float side) {
    constexpr float h = 1e-3f;
    return side > 0 ? (c.Evaluate(t + h) - c.Evaluate(t)) / h
                    : (c.Evaluate(t) - c.Evaluate(t - h)) / h;
}

TEST(AnimationCurve, HermiteMatchesHandComputedValues) {
    struct Case {
        const char* what;
        std::vector<Keyframe> keys;
        float t;
        float expected;
    };
    const Case cases[] = {
        // Flat tangents: the smoothstep 3s^2 - 2s^3 scaled to 0..4 over 0..2.
        {"flat, middle", {{0, 0, 0, 0}, {2, 4, 0, 0}}, 1.0f, 2.0f},
        {"flat, quarter", {{0, 0, 0, 0}, {2, 4, 0, 0}}, 0.5f, 0.625f},
        // Equal values, slope 1 out and in over a gap of 2: 2 (2s^3 - 3s^2 + s). A curve that
        // forgot to scale the slopes by the gap reads half of this.
        {"tangents only, quarter", {{0, 0, 0, 1}, {2, 0, 1, 0}}, 0.5f, 0.1875f},
        {"tangents only, three quarters", {{0, 0, 0, 1}, {2, 0, 1, 0}}, 1.5f, -0.1875f},
        // Keys not at 0: s = (t - 1) / 2 = 0.5; h00 = h01 = 0.5, h10 = 0.125, h11 = -0.125:
        // 0.5*1 + 0.125*2*2 + 0.5*3 + (-0.125)*2*(-2) = 3.
        {"offset keys, mixed tangents", {{1, 1, 0, 2}, {3, 3, -2, 0}}, 2.0f, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(AnimationCurve(c.keys).Evaluate(c.t), c.expected, 1e-5f);
    }
}

TEST(AnimationCurve, LeavesAndEntersEachKeyWithItsTangents) {
    // The middle key has a corner: in slope 4, out slope -1.
    const AnimationCurve c({{0, 0, 0, 1}, {1, 1, 4, -1}, {3, 0, 0.5f, 0}});
    EXPECT_NEAR(SlopeAt(c, 0.0f, +1), 1.0f, 0.02f);
    EXPECT_NEAR(SlopeAt(c, 1.0f, -1), 4.0f, 0.02f);
    EXPECT_NEAR(SlopeAt(c, 1.0f, +1), -1.0f, 0.02f);
    EXPECT_NEAR(SlopeAt(c, 3.0f, -1), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 1.0f);  // passes through every key
}

TEST(AnimationCurve, ClampsOutsideItsKeys) {
    const AnimationCurve c({{1, 5, 0, 3}, {2, -1, 3, 0}});
    EXPECT_EQ(c.Evaluate(-10.0f), 5.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_EQ(c.Evaluate(2.0f), -1.0f);
    EXPECT_EQ(c.Evaluate(99.0f), -1.0f);

    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    const AnimationCurve single({{4, 7, 1, 1}});
    EXPECT_EQ(single.Evaluate(0.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(4.0f), 7.0f);
    EXPECT_EQ(single.Evaluate(9.0f), 7.0f);
}

TEST(AnimationCurve, KeepsKeysInTimeOrder) {
    AnimationCurve c({{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}});
    ASSERT_EQ(c.Keys().size(), 3u);
    EXPECT_EQ(c.Keys()[0].time, 0.0f);
    EXPECT_EQ(c.Keys()[2].time, 2.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 10.0f);

    c.AddKey({0.5f, -3, 0, 0});
    EXPECT_EQ(c.Keys()[1].time, 0.5f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), -3.0f);
    EXPECT_EQ(c.Duration(), 2.0f);  // the last key's time, not the span
    EXPECT_EQ(c.StartTime(), 0.0f);
}

TEST(AnimationCurve, TwoKeysAtOneTimeMakeAStep) {
    AnimationCurve c({{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 0, 0, 0}});
    c.AddKey({1, 5, 0, 0});  // goes after the existing key at 1
    EXPECT_FLOAT_EQ(c.Evaluate(0.999f), 0.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 5.0f);
    EXPECT_GT(c.Evaluate(1.2f), 0.0f);
}

TEST(AnimationCurve, Presets) {
    const AnimationCurve line = AnimationCurve::Linear(1, 10, 3, 30);
    for (float t : {1.0f, 1.5f, 2.0f, 2.7f, 3.0f})
        EXPECT_NEAR(line.Evaluate(t), 10 * t, 1e-4f);
    EXPECT_EQ(line.Duration(), 3.0f);

    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 4, 8);
    EXPECT_NEAR(smooth.Evaluate(1.0f), 8 * 0.15625f, 1e-5f);  // 3s^2 - 2s^3 at s = 1/4
    EXPECT_NEAR(smooth.Evaluate(2.0f), 4.0f, 1e-5f);
    EXPECT_NEAR(SlopeAt(smooth, 0.0f, +1), 0.0f, 0.01f);
    EXPECT_NEAR(SlopeAt(smooth, 4.0f, -1), 0.0f, 0.01f);

    const AnimationCurve flat = AnimationCurve::Constant(0, 2, 3.5f);
    for (float t : {-1.0f, 0.0f, 0.7f, 2.0f, 5.0f})
        EXPECT_EQ(flat.Evaluate(t), 3.5f);

    // A zero-length line does not divide by zero.
    EXPECT_EQ(AnimationCurve::Linear(1, 2, 1, 6).Evaluate(1.0f), 6.0f);
}

}  // namespace
}  // namespace em
