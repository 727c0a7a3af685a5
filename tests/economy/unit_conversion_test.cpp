/*
 * Pins the compact text of an amount: at most one decimal, K from a thousand, M from a million, B
 * from a billion, and no suffix for negative amounts. The suffix is chosen before rounding, so
 * 999950 reads 1000K and not 1M.
 */
#include <gtest/gtest.h>

#include "economy/unit_conversion.h"

namespace em {
namespace {

struct Case {
    float nb;
    const char* text;
};

class ConvertNumber : public ::testing::TestWithParam<Case> {};

TEST_P(ConvertNumber, WritesTheCompactForm) {
    EXPECT_EQ(UnitConversion::ConvertNumber(GetParam().nb), GetParam().text) << GetParam().nb;
}

INSTANTIATE_TEST_SUITE_P(
    Labels, ConvertNumber,
    ::testing::Values(Case{0, "0"}, Case{999, "999"}, Case{12.34f, "12.3"}, Case{1000, "1K"},
                      Case{1050, "1K"},  // 1050/1000 is just below 1.05 as a float
                      Case{1150, "1.1K"}, Case{1250, "1.2K"},  // half to even
                      Case{1350, "1.4K"}, Case{1500, "1.5K"}, Case{1999, "2K"},
                      Case{12345, "12.3K"}, Case{999949, "999.9K"}, Case{999950, "1000K"},
                      Case{1000000, "1M"}, Case{2500000, "2.5M"}, Case{123456789.0f, "123.5M"},
                      Case{1000000000.0f, "1B"}, Case{-5000, "-5000"},
                      Case{999.96f, "1000"},  // the suffix follows the unrounded amount
                      Case{0.04f, "0"}, Case{0.5f, "0.5"}));

TEST(ConvertNumberHuge, StaysDefinedUpToTheLargestFloat) {
    // 3e38 / 1e9 needs 30 digits: more than any 64-bit integer holds.
    const std::string text = UnitConversion::ConvertNumber(3e38f);
    ASSERT_EQ(text.size(), 31u) << text;
    EXPECT_EQ(text.back(), 'B');
    // The first character that is not a digit must be the closing B at index 30, which rules out a
    // decimal point or an exponent.
    EXPECT_EQ(text.find_first_not_of("0123456789"), 30u) << text;
}

// The suffix is static state that the next conversion overwrites, with an empty text below a
// thousand, so Unit has to be read straight after the call it belongs to.
TEST(ConvertNumberUnit, RemembersTheLastSuffix) {
    UnitConversion::ConvertNumber(2500000);
    EXPECT_EQ(UnitConversion::Unit(), "M");
    UnitConversion::ConvertNumber(12);
    EXPECT_EQ(UnitConversion::Unit(), "");
}

}  // namespace
}  // namespace em
