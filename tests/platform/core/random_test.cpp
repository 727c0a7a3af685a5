#include "platform/core/random.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <glm/geometric.hpp>
#include <set>
#include <vector>

namespace em {
namespace {

TEST(Random, SameSeedSameSequenceAndSharedStreamMatchesAnOwnStream) {
    RandomStream a(7), b(7), c(8);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const uint32_t x = a.NextUint();
        EXPECT_EQ(x, b.NextUint());
        differs |= x != c.NextUint();
    }
    EXPECT_TRUE(differs) << "seeds 7 and 8 gave the same sequence";

    Random::InitState(99);
    RandomStream own(99);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Random::Value(), own.Value());
        EXPECT_EQ(Random::Range(-5, 5), own.Range(-5, 5));
        EXPECT_EQ(Random::InsideUnitSphere(), own.InsideUnitSphere());
    }
    Random::InitState(99);  // restarting replays
    RandomStream replay(99);
    EXPECT_EQ(Random::Rotation(), replay.Rotation());
}

// Recorded runs and determinism traces depend on these exact numbers: a change here means
// every saved seed now plays differently, and a difference between compilers means a build
// does not reproduce the others' runs.
TEST(Random, SequenceIsPinned) {
    RandomStream stream(1);
    const std::array<uint32_t, 4> expected = {1380566492u, 26580016u, 3885459305u, 1473386567u};
    for (uint32_t value : expected)
        EXPECT_EQ(stream.NextUint(), value);
    RandomStream shapes(2);
    const glm::vec3 p = shapes.InsideUnitSphere();
    const glm::quat q = shapes.Rotation();
    EXPECT_EQ(p, glm::vec3(-0x1.dabaf8p-4f, -0x1.11d492p-2f, -0x1.984458p-1f));
    EXPECT_EQ(q, glm::quat(0x1.abf026p-1f, 0x1.eb00ccp-2f, -0x1.103c04p-2f, 0x1.d43322p-6f));
}

TEST(Random, IntRangeExcludesItsUpperEnd) {
    struct Case {
        int min, max;
    };
    const Case cases[] = {{0, 1},
                          {0, 2},
                          {-3, 3},
                          {5, 5},
                          {7, 3},
                          {INT_MIN, INT_MAX},
                          {INT_MAX - 1, INT_MAX},
                          {INT_MIN, INT_MIN + 2}};
    RandomStream stream(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; ++i) {
            const int v = stream.Range(c.min, c.max);
            if (c.max <= c.min) {
                ASSERT_EQ(v, c.min);
            } else {
                ASSERT_TRUE(v >= c.min && v < c.max) << v;
            }
            seen.insert(v);
        }
        const int64_t span = static_cast<int64_t>(c.max) - c.min;
        if (span > 0 && span <= 6) {
            EXPECT_EQ(static_cast<int64_t>(seen.size()), span) << "some value never came up";
        }
    }
}

TEST(Random, IntRangeIsRoughlyUniform) {
    // Chi-square over 10 buckets, 9 degrees of freedom: 27.9 is the 0.1% tail.
    RandomStream stream(4);
    constexpr int kBuckets = 10, kDraws = 100000;
    std::array<int, kBuckets> counts{};
    for (int i = 0; i < kDraws; ++i)
        ++counts[static_cast<size_t>(stream.Range(0, kBuckets))];
    double chi2 = 0.0;
    const double expected = static_cast<double>(kDraws) / kBuckets;
    for (int n : counts)
        chi2 += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chi2, 27.9);
}

TEST(Random, FloatRangeStaysWithinAndReachesBothEnds) {
    const float one = 1.0f, nextUp = std::nextafter(1.0f, 2.0f);
    struct Case {
        float min, max;
    };
    const Case cases[] = {{0.0f, 1.0f},        {-2.5f, 7.0f}, {3.0f, -3.0f},
                          {-FLT_MAX, FLT_MAX}, {one, nextUp}, {4.0f, 4.0f}};
    RandomStream stream(5);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.min << ", " << c.max << "]");
        const float lo = std::min(c.min, c.max), hi = std::max(c.min, c.max);
        bool sawLo = false, sawHi = false;
        for (int i = 0; i < 5000; ++i) {
            const float v = stream.Range(c.min, c.max);
            ASSERT_TRUE(v >= lo && v <= hi) << v;
            sawLo |= v == lo;
            sawHi |= v == hi;
        }
        // With only two floats in the range, both ends must turn up: neither is cut off.
        if (c.min == one) {
            EXPECT_TRUE(sawLo && sawHi);
        }
    }
    for (int i = 0; i < 1000; ++i) {
        const float v = stream.Value();
        ASSERT_TRUE(v >= 0.0f && v <= 1.0f) << v;
    }
}

TEST(Random, PointsFallInsideTheirShapesAndFillThemEvenly) {
    RandomStream stream(6);
    constexpr int kDraws = 20000;
    int circleInner = 0, sphereInner = 0;
    glm::vec3 onSum(0.0f), rotatedSum(0.0f);
    double onZ2 = 0.0, w2 = 0.0;
    for (int i = 0; i < kDraws; ++i) {
        const glm::vec2 c = stream.InsideUnitCircle();
        ASSERT_LE(glm::length(c), 1.0f + 1e-6f);
        circleInner += glm::length(c) < 0.5f;

        const glm::vec3 s = stream.InsideUnitSphere();
        ASSERT_LE(glm::length(s), 1.0f + 1e-6f);
        sphereInner += glm::length(s) < 0.5f;

        const glm::vec3 on = stream.OnUnitSphere();
        ASSERT_NEAR(glm::length(on), 1.0f, 1e-6f);
        onSum += on;
        onZ2 += on.z * on.z;

        const glm::quat q = stream.Rotation();
        ASSERT_NEAR(glm::length(q), 1.0f, 1e-6f);
        rotatedSum += q * glm::vec3(0.0f, 0.0f, 1.0f);
        w2 += q.w * q.w;
    }
    // Area and volume inside half the radius: 1/4 of the disc, 1/8 of the ball. Drawing the
    // radius itself uniformly would give 1/2 for both.
    EXPECT_NEAR(circleInner / double(kDraws), 0.25, 0.02);
    EXPECT_NEAR(sphereInner / double(kDraws), 0.125, 0.015);
    // Directions: no preferred side, and each axis carries a third of the squared length.
    EXPECT_LT(glm::length(onSum / float(kDraws)), 0.03f);
    EXPECT_NEAR(onZ2 / kDraws, 1.0 / 3.0, 0.02);
    // Rotations: a fixed axis is sent anywhere, and w^2 averages 1/4 as for any uniform
    // point on the 4-sphere.
    EXPECT_LT(glm::length(rotatedSum / float(kDraws)), 0.03f);
    EXPECT_NEAR(w2 / kDraws, 0.25, 0.02);
}

}  // namespace
}  // namespace em
