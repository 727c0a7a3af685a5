/*
 * Runs tables of input and expected result through the comparison and saturating arithmetic
 * functions of value_traits.h. Text order is checked through two entry points that must agree. The
 * arithmetic tables mix ordinary sums with ones that leave the int32_t range, which must stop at
 * the nearer limit instead of wrapping.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cstdint>

#include "foundations/value_traits.h"

namespace em {
namespace {

// String conditions order texts as a reader would, not by bytes: byte order puts every capital
// before every small letter ("Banana" before "apple").
TEST(CultureCompare, OrdersCaseBlindFirstThenLowerCaseFirst) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // "Zebra" against "zebra2" shows that length outranks case: the case rule alone would put the
    // small z first. Digits compare as characters, so "item10" precedes "item9".
    for (const Case c :
         {Case{"apple", "Banana", -1}, Case{"Banana", "apple", 1}, Case{"a", "A", -1},
          Case{"Apple", "apple", 1}, Case{"apple", "apple", 0}, Case{"app", "Apple", -1},
          Case{"Zebra", "zebra2", -1}, Case{"", "a", -1}, Case{"item10", "item9", -1}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CultureCompare(c.a, c.b), c.expected);
        EXPECT_EQ(CompareValues<std::string>(c.a, c.b), c.expected) << "what conditions use";
    }
}

TEST(SaturatingArithmetic, HoldsAtTheIntLimits) {
    struct Case {
        char op;
        int32_t a, b, expected;
    };
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits. 0 - INT32_MIN shows that subtracting
    // cannot be done by negating b first, since 2147483648 does not fit.
    for (const Case& c : {Case{'+', INT32_MAX, 1, INT32_MAX}, Case{'+', INT32_MIN, -1, INT32_MIN},
                          Case{'+', 2147483600, 1346, INT32_MAX}, Case{'+', -5, 7, 2},
                          Case{'-', INT32_MIN, 1, INT32_MIN}, Case{'-', INT32_MAX, -1, INT32_MAX},
                          Case{'-', 0, INT32_MIN, INT32_MAX}, Case{'-', 10, 4, 6},
                          Case{'*', 65536, 65536, INT32_MAX}, Case{'*', -65536, 65536, INT32_MIN},
                          Case{'*', INT32_MIN, -1, INT32_MAX}, Case{'*', -3, 7, -21}}) {
        SCOPED_TRACE(std::to_string(c.a) + " " + c.op + " " + std::to_string(c.b));
        const int32_t got = c.op == '+'   ? SaturatingAdd(c.a, c.b)
                            : c.op == '-' ? SaturatingSubtract(c.a, c.b)
                                          : SaturatingMultiply(c.a, c.b);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(SaturatingArithmetic, RealNumbersBecomeIntsInsideTheRange) {
    struct Case {
        double v;
        int32_t rounded, truncated;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Halves round away from zero, so 2.5 gives 3, not the even 2. NaN has no nearer limit and
    // becomes 0.
    for (const Case& c :
         {Case{2.5, 3, 2}, Case{-2.5, -3, -2}, Case{-0.4, 0, 0},
          Case{2147483646.6, INT32_MAX, 2147483646}, Case{3e9, INT32_MAX, INT32_MAX},
          Case{-2147483648.4, INT32_MIN, INT32_MIN}, Case{-1e300, INT32_MIN, INT32_MIN},
          Case{inf, INT32_MAX, INT32_MAX}, Case{-inf, INT32_MIN, INT32_MIN}, Case{nan, 0, 0}}) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(SaturatingRound(c.v), c.rounded);
        EXPECT_EQ(SaturatingTruncate(c.v), c.truncated);
    }
    // The low 32 bits of 2^40 are zero, so a plain cast would give 0.
    EXPECT_EQ(SaturatingNarrow(int64_t{1} << 40), INT32_MAX);
    EXPECT_EQ(SaturatingNarrow(-(int64_t{1} << 40)), INT32_MIN);
}

}  // namespace
}  // namespace em
