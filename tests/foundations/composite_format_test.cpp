/*
 * Pins down the exact text that values turn into and how boxed values behave. Tables of input and
 * expected text go through ToText and FormatComposite, the latter taking its argument as a
 * BoxedValue. The last test checks the box itself: equality by type and content, copy and move,
 * typed access, and reuse of its storage.
 */
#include "foundations/composite_format.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "foundations/value_traits.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

TEST(ValueText, TextFormsAreTheSameOnEveryMachine) {
    struct Case {
        std::string text, expected;
    };
    // A float is rounded to seven significant digits, so 12345678 becomes 1.234568E+07, while
    // vectors show two decimals and 0.126 gives 0.13. The quaternion is built with w first and
    // printed with w last, which is why the 1 moves to the end.
    const Case cases[] = {
        {ToText(-42), "-42"},
        {ToText(int64_t{std::numeric_limits<int64_t>::min()}), "-9223372036854775808"},
        {ToText(1.5f), "1.5"},
        {ToText(0.1f), "0.1"},  // seven digits: the float's noise does not show
        {ToText(1.0f / 3.0f), "0.3333333"},
        {ToText(12345678.0f), "1.234568E+07"},
        {ToText(0.00001f), "1E-05"},
        {ToText(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {ToText(-std::numeric_limits<float>::infinity()), "-Infinity"},
        {ToText(0.1), "0.1"},
        {ToText(true), "True"},
        {ToText(false), "False"},
        {ToText(std::string("text")), "text"},
        {ToText(glm::vec2(1, -2.5f)), "(1.00, -2.50)"},
        {ToText(glm::vec3(0.126f, 2, 3)), "(0.13, 2.00, 3.00)"},
        {ToText(glm::quat(1, 0, 0, 0)), "(0.00000, 0.00000, 0.00000, 1.00000)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
}

enum class Tint { Red, Blue };

TEST(ValueText, EnumsUseTheirRegisteredNamesAndObjectsTheirNameAndType) {
    // Has to come before the ToText calls below, which find the names registered here; 7 matches
    // neither entry and falls back to its number.
    RegisterEnum<Tint>("TestTint", {{"Red", Tint::Red}, {"Blue", Tint::Blue}});
    EXPECT_EQ(ToText(Tint::Blue), "Blue");
    EXPECT_EQ(ToText(static_cast<Tint>(7)), "7") << "a value without a name";

    Engine engine;
    GameObject* go = GameObject::Create("Crate");
    EXPECT_EQ(ToText(Ref<GameObject>(go)), "Crate (GameObject)");
    EXPECT_EQ(ToText(Ref<GameObject>()), "");
}

TEST(CompositeFormat, FillsItemsAndKeepsBrokenOnesAsWritten) {
    struct Case {
        std::string format;
        BoxedValue arg;
        std::string expected;
        bool broken;
    };
    // D pads the digits only, so -42 under D4 is a sign plus 0042, and D3 does not cut a longer
    // number. A width after the comma pads with spaces, on the left for 5 and on the right for -5.
    // In the last row the good items are still filled in around the bad {2}.
    const Case cases[] = {
        {"{0}", 12, "12", false},
        {"Level {0}", 3, "Level 3", false},
        {"No value here", 3, "No value here", false},
        {"{0} and {0}", std::string("x"), "x and x", false},
        {"{{0}} is {0}", 5, "{0} is 5", false},
        {"[{0,5}]", 42, "[   42]", false},
        {"[{0,-5}]", 42, "[42   ]", false},
        {"{0:D4}", -42, "-0042", false},
        {"{0:D3}", int64_t{std::numeric_limits<int64_t>::min()}, "-9223372036854775808", false},
        {"{0:F2}", 1.005, "1.00", false},  // the double is 1.00499...: rounding of the binary value
        {"{0:F1}", 2.25f, "2.2", false},   // an exact half goes to the even digit
        {"{0:N0}", 1234567, "1,234,567", false},
        {"{0:N2}", -1234.5, "-1,234.50", false},
        {"{0:P1}", 0.125f, "12.5 %", false},
        {"{0:E2}", 1500.0, "1.50E+003", false},
        {"{0:X}", 255, "FF", false},
        {"{0:x4}", 255, "00ff", false},
        {"{0:G3}", 3.14159, "3.14", false},
        {"{0:F2}", std::string("text"), "text", false},  // styles apply to numbers only
        {"{0:Q}", 5, "5", false},                        // unknown style: the plain text
        {"{1}", 5, "{1}", true},
        {"{0", 5, "{0", true},
        {"{x}", 5, "{x}", true},
        {"{0,}", 5, "{0,}", true},
        {"{0} {2} {0}", 5, "5 {2} 5", true},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(FormatComposite(c.format, c.arg, &error), c.expected) << c.format;
        EXPECT_EQ(!error.empty(), c.broken) << c.format << ": " << error;
    }
}

// ---------------------------------------------------------------------------------------------
// Boxed values
// ---------------------------------------------------------------------------------------------

struct Big {
    double values[8] = {};
    std::string label;
    // Looks at the label and the first number only; the other seven values take no part in
    // equality.
    bool operator==(const Big& o) const { return label == o.label && values[0] == o.values[0]; }
};

TEST(BoxedValue, HoldsAnyTypeComparesByTypeAndValue) {
    const BoxedValue empty{};
    EXPECT_FALSE(empty.HasValue());
    EXPECT_EQ(empty.Type(), std::type_index(typeid(void)));
    EXPECT_EQ(empty.ToString(), "");

    EXPECT_EQ(BoxedValue(3), BoxedValue(3));
    EXPECT_NE(BoxedValue(3), BoxedValue(3.0f)) << "another type is another value";
    EXPECT_NE(BoxedValue(3), empty);
    // A string literal is boxed as std::string, not as a pointer; otherwise the types, and with
    // them the boxes, would differ.
    EXPECT_EQ(BoxedValue("abc"), BoxedValue(std::string("abc")));
    // Plain == calls NaN unequal to itself, so the box has to compare floats by a rule of its own.
    EXPECT_EQ(BoxedValue(std::nanf("")), BoxedValue(std::nanf("")));

    // Heap-held types copy, move and compare as well.
    Big big;
    big.values[0] = 2;
    big.label = std::string(100, 'x');
    BoxedValue a(big);
    BoxedValue b = a;
    EXPECT_EQ(a, b);
    BoxedValue c = std::move(b);
    EXPECT_FALSE(b.HasValue());  // NOLINT: moved-from boxes are empty
    EXPECT_EQ(c.As<Big>()->label, big.label);
    c = BoxedValue(7);
    EXPECT_EQ(*c.As<int>(), 7);
    EXPECT_EQ(c.As<float>(), nullptr);

    // Set keeps the box when the type stays.
    BoxedValue s(std::string("one"));
    // Address of the held string, kept to compare after Set: the same address means the new text
    // went into the existing storage.
    const void* cell = s.As<std::string>();
    s.Set(std::string("two"));
    EXPECT_EQ(static_cast<const void*>(s.As<std::string>()), cell);
    EXPECT_EQ(s.ToString(), "two");
}

}  // namespace
}  // namespace em
