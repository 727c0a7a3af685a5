#include "flow/levels_balancing.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "flow/flow_types.h"
#include "platform/content/content.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

void Identity(LevelsBalancing& b, int maxLevel, int x, int y) {
    b.maxLevel = maxLevel;
    b.lifeRange = {x, y};
    b.lifeEvolution = AnimationCurve::Linear(0, 0, 1, 1);
    b.coinsGainRange = {x, y};
    b.coinsGainEvolution = AnimationCurve::Linear(0, 0, 1, 1);
}

TEST(LevelsBalancing, LevelsMapOntoTheCurveAndRoundHalvesToEven) {
    struct Case {
        int maxLevel, x, y, level, expected;
    };
    const Case cases[] = {
        {50, 10, 20, -3, 10},
        {50, 10, 20, 1, 10},
        {50, 10, 20, 25, 15},
        {50, 10, 20, 50, 20},
        {50, 10, 20, 80, 20},
        {3, 10, 11, 2, 10},  // 10.5 -> 10
        {3, 11, 12, 2, 12},  // 11.5 -> 12
        {1, 10, 20, 9, 10},  // a one-level scale reads the curve's start
        // Only maxLevel 1 is guarded; 0 and below follow t = (level - 1) / (maxLevel - 1).
        {0, 10, 20, 9, 10},   // t = -8, clamped to 0
        {0, 10, 20, 0, 20},   // t = (-1) / (-1) = 1: a guard for 0 would give 10
        {-1, 10, 20, 0, 15},  // t = (-1) / (-2) = 0.5
        {3, 20, 10, 3, 10},   // a falling range
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "maxLevel " << c.maxLevel << " range (" << c.x << ", "
                                        << c.y << ") level " << c.level);
        LevelsBalancing b;
        Identity(b, c.maxLevel, c.x, c.y);
        EXPECT_EQ(b.GetLife(c.level), c.expected);
        EXPECT_EQ(b.GetCoinsGain(c.level), c.expected);
    }
}

TEST(LevelsBalancing, LoadsFromContentAndClampsTheCurveValue) {
    Engine engine;
    RegisterFlowTypes();
    LoadResult r =
        ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "tests/data/flow/balancing");
    ASSERT_TRUE(r.Ok()) << r.FormatErrors();
    const auto* b = AssetRegistry::Find<LevelsBalancing>("Balancing");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->maxLevel, 50);
    EXPECT_EQ(b->GetLife(25), 15);
    // The coin curve runs from -1 to 2: clamped, so the gain never leaves its range.
    EXPECT_EQ(b->GetCoinsGain(1), 100);
    EXPECT_EQ(b->GetCoinsGain(50), 0);
    EXPECT_EQ(b->GetCoinsGain(17), 100) << "the curve is still below 0 a third of the way";
}

TEST(LevelsBalancing, AnEmptyCurveReadsAsTheRangeStart) {
    LevelsBalancing b;
    b.lifeRange = {7, 70};
    EXPECT_EQ(b.GetLife(30), 7);
}

}  // namespace
}  // namespace em
