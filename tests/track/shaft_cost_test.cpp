// The Rich shaft upgrade's scaling of a shaft step's cost.
#include "track/shaft_cost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace em {
namespace {

TEST(ShaftCost, ScalesTheAuthoredCostToTheNearestWholeUnitAndNeverBelowOne) {
    struct Case {
        int lose;
        float percent;
        int want;
    } const cases[] = {
        {5, 100.0f, 5},  // level 0 of the upgrade leaves the level as authored
        {10, 92.0f, 9},  // 9.2
        {10, 84.0f, 8},  // 8.4
        {5, 90.0f, 5},   // 4.5 rounds away from zero
        {12, 50.0f, 6},
        {5, 0.0f, 1},    // a shaft always costs something
        {5, -40.0f, 1},  // an upgrade pushed past zero does too
        {8, std::numeric_limits<float>::quiet_NaN(), 8},
        {8, std::numeric_limits<float>::infinity(), 8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShaftCost::Scaled(c.lose, c.percent), c.want) << c.lose << " at " << c.percent;
}

}  // namespace
}  // namespace em
