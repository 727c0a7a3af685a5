/*
 * Pins down two rules of the value traits: how texts are ordered, and how int32 arithmetic stops
 * at its limits instead of wrapping. Both tests walk a table and put the operands in a trace, so a
 * failure names its row.
 */
#include <gtest/gtest.h>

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
    // Length decides before case does: "app" precedes "Apple", and "Zebra" precedes "zebra2"
    // although a capital loses to its small letter when nothing else differs. Digits compare one
    // by one, so "item10" precedes "item9".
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
    // 2147483600 + 1346 passes the maximum by 1299. Both 0 - INT32_MIN and INT32_MIN * -1 give
    // 2^31, one too many. 65536 * 65536 is 2^32, whose low 32 bits are zero.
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

}  // namespace
}  // namespace em
