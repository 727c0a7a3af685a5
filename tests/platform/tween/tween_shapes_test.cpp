/*
 * Samples two offset curves over progress from 0 to 1, one swinging about a rest point and one
 * hopping above the ground. Each check places its sample from the half swing or hop count, so a
 * curve whose timing drifts fails as surely as one with a wrong height.
 */
#include "platform/tween/tween_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace em {
namespace {

TEST(TweenShapes, PunchStartsAndEndsAtRestAndPeaksAtOne) {
    struct Case {
        int vibrato;
        float elasticity;
    };
    for (const Case c :
         {Case{1, 1.0f}, Case{10, 1.0f}, Case{10, 0.0f}, Case{6, 0.5f}, Case{0, 1.0f}}) {
        SCOPED_TRACE(testing::Message()
                     << "vibrato " << c.vibrato << " elasticity " << c.elasticity);
        EXPECT_EQ(PunchOffset(0.0f, c.vibrato, c.elasticity), 0.0f);
        EXPECT_EQ(PunchOffset(1.0f, c.vibrato, c.elasticity), 0.0f);
        EXPECT_EQ(PunchOffset(-0.5f, c.vibrato, c.elasticity), 0.0f);
        EXPECT_EQ(PunchOffset(1.5f, c.vibrato, c.elasticity), 0.0f);
        // A vibrato of 0 counts as one half swing. The first peak lies in the middle of the first
        // half swing: at 0.05 for ten, at 0.5 for one.
        const int halfSwings = std::max(1, c.vibrato);
        EXPECT_FLOAT_EQ(PunchOffset(0.5f / halfSwings, c.vibrato, c.elasticity), 1.0f);

        float highest = 0.0f, lowest = 0.0f;
        for (int i = 1; i < 2000; ++i) {
            const float v = PunchOffset(i / 2000.0f, c.vibrato, c.elasticity);
            highest = std::max(highest, v);
            lowest = std::min(lowest, v);
        }
        EXPECT_LE(highest, 1.0f);
        // Both extremes start at 0, so a lowest of exactly 0 means that no sample went negative.
        if (halfSwings == 1 || c.elasticity == 0.0f) {
            EXPECT_EQ(lowest, 0.0f);  // never swings behind the rest point
        } else {
            EXPECT_LT(lowest, 0.0f);
            EXPECT_GE(lowest, -c.elasticity);
        }
    }
}

TEST(TweenShapes, PunchDecays) {
    // Peaks of the positive half swings shrink one after another.
    float previous = 2.0f;
    // Odd half swings go negative, hence the step of 2: the samples are at 0.05, 0.25, 0.45, 0.65
    // and 0.85.
    for (int k = 0; k < 10; k += 2) {
        const float peak = PunchOffset((k + 0.5f) / 10.0f, 10, 1.0f);
        EXPECT_LT(peak, previous);
        previous = peak;
    }
    EXPECT_LT(PunchOffset(0.95f, 10, 1.0f), 0.1f);
}

TEST(TweenShapes, JumpHopsReturnToTheGround) {
    for (int jumps : {1, 2, 3, 7}) {
        SCOPED_TRACE(jumps);
        EXPECT_EQ(JumpOffset(0.0f, jumps), 0.0f);
        EXPECT_EQ(JumpOffset(1.0f, jumps), 0.0f);
        for (int k = 0; k < jumps; ++k) {
            EXPECT_NEAR(JumpOffset((k + 0.5f) / jumps, jumps), 1.0f, 1e-5f);  // top of hop k
            if (k > 0) {
                // Landings between hops get a tolerance because k / jumps is rounded, as with 1/3.
                EXPECT_NEAR(JumpOffset(static_cast<float>(k) / jumps, jumps), 0.0f, 1e-5f);
            }
        }
        for (int i = 0; i <= 1000; ++i) {
            const float v = JumpOffset(i / 1000.0f, jumps);
            EXPECT_GE(v, 0.0f);
            EXPECT_LE(v, 1.0f);
        }
    }
    EXPECT_NEAR(JumpOffset(0.5f, 0), 1.0f, 1e-6f);  // fewer than one jump reads as one
    // Tells a parabola from a sine arch: 4 * 0.25 * 0.75 is 0.75, while sin(pi / 4) would give
    // about 0.707.
    EXPECT_NEAR(JumpOffset(0.25f, 1), 0.75f, 1e-6f);
}

}  // namespace
}  // namespace em
