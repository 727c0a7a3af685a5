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
    for (const Case c :
         {Case{"apple", "Banana", -1}, Case{"Banana", "apple", 1}, Case{"a", "A", -1},
          Case{"Apple", "apple", 1}, Case{"apple", "apple", 0}, Case{"app", "Apple", -1},
          Case{"Zebra", "zebra2", -1}, Case{"", "a", -1}, Case{"item10", "item9", -1}}) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        EXPECT_EQ(CultureCompare(c.a, c.b), c.expected);
        EXPECT_EQ(CompareValues<std::string>(c.a, c.b), c.expected) << "what conditions use";
    }
}

TEST(WrappingArithmetic, WrapsLikeA32BitInt) {
    EXPECT_EQ(WrappingAdd(INT32_MAX, 1), INT32_MIN);
    EXPECT_EQ(WrappingSubtract(INT32_MIN, 1), INT32_MAX);
    EXPECT_EQ(WrappingMultiply(65536, 65536), 0);
    EXPECT_EQ(WrappingMultiply(-3, 7), -21);
}

}  // namespace
}  // namespace em
