/*
 * Checks the reflection tables from two sides. The first half reads single JSON values into a bare
 * Probe through its table: one parameter list holds values that must be accepted, the other values
 * that must be refused with a given path and message. Both go through ReadProbeField, which wraps
 * the value in an object and returns the collected errors. The last tests look at the registry
 * itself: inherited tables, lookup by type, and repeated or clashing registration.
 */
#include "platform/content/reflection.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/fresh_registries.h"
#include "content_test_types.h"

namespace em {
namespace {

using test::GateAction;
using test::Probe;

// A context with no assets, templates or object references: reading a field on its own.
struct Errors {
    std::vector<ContentError> list;
};
// Errors comes first in the base list because bases are built in that order: the list then exists
// before ReadContext is given it. As an ordinary member it would be built only after ReadContext.
class LoneContext : private Errors, public ReadContext {
  public:
    LoneContext() : ReadContext("test.json", Errors::list) {}
    // Private inheritance hides the list, so this is how the test code reaches it.
    const std::vector<ContentError>& List() const { return Errors::list; }
};

// Reads {"<field>": <json>} into a fresh Probe through its registered table.
std::vector<ContentError> ReadProbeField(Probe& probe, const std::string& field,
                                         const std::string& json) {
    // Needed on each call, since the fixtures start every case with fresh registries; without it
    // the lookup below would find no Probe.
    test::RegisterTestTypes();
    LoneContext ctx;
    const TypeInfo& type = *TypeRegistry::Instance().Find<Probe>();
    // The field sits at the root of the parsed object, so errors carry paths such as "/count".
    // Both parts are pasted in as raw text, which means the value must already be valid JSON.
    detail::ReadFields(type, &probe, Json::parse("{\"" + field + "\": " + json + "}"), ctx, {});
    // Returns a copy of the list, as the context that holds it ends here.
    return ctx.List();
}

// ---------------------------------------------------------------------------------------------
// Values every codec accepts
// ---------------------------------------------------------------------------------------------

struct GoodValue {
    const char* field;
    // Raw JSON text, so a string value carries its own quotes: "\"hi\"" stands for the JSON string
    // "hi".
    const char* json;
    // Judges the whole probe after reading, which lets a case check more than one member or apply
    // a tolerance.
    std::function<bool(const Probe&)> holds;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter, so it has
// to stay in the namespace of GoodValue. Without it the raw bytes of the struct would be printed.
void PrintTo(const GoodValue& v, std::ostream* os) {
    *os << v.field << " = " << v.json;
}

// Rotating a vector leaves small float errors, so an exact comparison could fail on a correct
// turn.
bool Near(const glm::vec3& a, const glm::vec3& b) {
    return glm::length(a - b) < 1e-5f;
}

class GoodValues : public ::testing::TestWithParam<GoodValue> {
    // GoogleTest builds a new fixture for each parameter, so no case sees types registered by
    // another.
    test::FreshRegistries fresh_;
};

TEST_P(GoodValues, ReadIntoTheField) {
    Probe probe;
    const std::vector<ContentError> errors =
        ReadProbeField(probe, GetParam().field, GetParam().json);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    EXPECT_TRUE(GetParam().holds(probe));
}

// Several rows sit on an edge. 3.0 is accepted for an integer because it has no fraction, and 100
// is the top limit of its field. 9007199254740993 is 2^53 + 1, which a double cannot hold, so it
// proves that big integers are not read through one. A turn takes either three angles in degrees
// or four quaternion parts in the order x, y, z, w; [0, 0, 0, 2] is brought to unit length and
// becomes the identity.
INSTANTIATE_TEST_SUITE_P(
    Kinds, GoodValues,
    ::testing::Values(
        GoodValue{"flag", "true", [](const Probe& p) { return p.flag; }},
        GoodValue{"count", "-12", [](const Probe& p) { return p.count == -12; }},
        GoodValue{"count", "3.0", [](const Probe& p) { return p.count == 3; }},
        GoodValue{"limited", "100", [](const Probe& p) { return p.limited == 100; }},
        GoodValue{"big", "9007199254740993",
                  [](const Probe& p) { return p.big == 9007199254740993LL; }},
        GoodValue{"speed", "2", [](const Probe& p) { return p.speed == 2.0f; }},
        GoodValue{"precise", "0.1", [](const Probe& p) { return p.precise == 0.1; }},
        GoodValue{"label", "\"hi\"", [](const Probe& p) { return p.label == "hi"; }},
        GoodValue{"v2", "[1, 2]", [](const Probe& p) { return p.v2 == glm::vec2(1, 2); }},
        GoodValue{"v3", "[1, 2, 3]", [](const Probe& p) { return p.v3 == glm::vec3(1, 2, 3); }},
        GoodValue{"v4", "[1, 2, 3, 4]",
                  [](const Probe& p) { return p.v4 == glm::vec4(1, 2, 3, 4); }},
        // A yaw of 90 degrees turns forward (+Z) to the right (+X).
        GoodValue{"turn", "[0, 90, 0]",
                  [](const Probe& p) {
                      // Tests the effect of the turn and not its four numbers, since a quaternion
                      // and its negative describe the same rotation.
                      return Near(p.turn * glm::vec3(0, 0, 1), {1, 0, 0});
                  }},
        GoodValue{"turn", "[0, 0, 0, 2]",
                  [](const Probe& p) { return p.turn == glm::quat(1, 0, 0, 0); }},
        GoodValue{"tint", "\"#FF000080\"",
                  [](const Probe& p) {
                      // The last two hex digits are alpha: 80 is 128 of 255.
                      return p.tint == Color{1, 0, 0, 128 / 255.0f};
                  }},
        GoodValue{"tint", "[0.5, 0.25, 0]",
                  [](const Probe& p) {
                      // Three numbers leave alpha out, and it becomes 1.
                      return p.tint == Color{0.5f, 0.25f, 0, 1};
                  }},
        GoodValue{"action", "\"MULTIPLY\"",
                  [](const Probe& p) { return p.action == GateAction::MULTIPLY; }},
        // Fields left out of a struct keep their value.
        GoodValue{"params", "{\"_evolutionUnitValue\": 4}",
                  [](const Probe& p) {
                      return p.params._evolutionUnitValue == 4 &&
                             p.params._gateAction == GateAction::ADD;
                  }},
        GoodValue{"numbers", "[1, 2, 3]",
                  [](const Probe& p) {
                      return p.numbers == std::vector<int>{1, 2, 3};
                  }},
        GoodValue{"paramList", "[{\"_gateAction\": \"SUBTRACT\"}, {}]",
                  [](const Probe& p) {
                      // The empty object in second place still makes an element, one that keeps
                      // the struct's default action.
                      return p.paramList.size() == 2 &&
                             p.paramList[0]._gateAction == GateAction::SUBTRACT &&
                             p.paramList[1]._gateAction == GateAction::ADD;
                  }},
        GoodValue{"target", "null", [](const Probe& p) { return !p.target.WasSet(); }},
        GoodValue{"money", "null", [](const Probe& p) { return p.money == nullptr; }},
        GoodValue{"spawn", "null", [](const Probe& p) { return !p.spawn; }},
        GoodValue{"onEvent", "[]",
                  [](const Probe& p) { return p.onEvent.PersistentCalls().empty(); }}));

// ---------------------------------------------------------------------------------------------
// Values every codec refuses, with the path and message each gives
// ---------------------------------------------------------------------------------------------

struct BadValue {
    const char* field;
    const char* json;
    // Where the error is expected, as a slash-separated path from the root, with array positions
    // counted from 0.
    const char* path;
    // Needs to be just a part of the real message, so a row can leave out wording it does not care
    // about.
    const char* message;
};

void PrintTo(const BadValue& v, std::ostream* os) {
    *os << v.field << " = " << v.json;
}

class BadValues : public ::testing::TestWithParam<BadValue> {
    // Fresh for each row, as in the suite of accepted values.
    test::FreshRegistries fresh_;
};

TEST_P(BadValues, NameThePathAndWhatIsWrong) {
    Probe probe;
    const std::vector<ContentError> errors =
        ReadProbeField(probe, GetParam().field, GetParam().json);
    // One bad value must give one error and no follow-ups; the assertion also protects the reads
    // of errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].file, "test.json");
    EXPECT_EQ(errors[0].jsonPath, GetParam().path);
    EXPECT_NE(errors[0].message.find(GetParam().message), std::string::npos) << errors[0].message;
}

// The integer rows separate two checks: 3000000000 does not fit an int, whose largest value is
// 2147483647, while 2000000000 fits but breaks the field's limits of 0 to 100. Errors in nested
// values name the innermost place, so the second list element gives "/paramList/1/_gateAction". A
// missing key is reported at the path it would have had, as with "/onEvent/0/call".
INSTANTIATE_TEST_SUITE_P(
    Kinds, BadValues,
    ::testing::Values(
        BadValue{"flag", "1", "/flag", "expected true or false, found the number 1"},
        BadValue{"count", "2.5", "/count", "expected an integer, found the number 2.5"},
        BadValue{"count", "3000000000", "/count", "3000000000 is out of range"},
        BadValue{"limited", "2000000000", "/limited",
                 "2000000000 is outside the limits of this field, 0 to 100"},
        BadValue{"limited", "-1", "/limited", "-1 is outside the limits of this field, 0 to 100"},
        BadValue{"limited", "\"ten\"", "/limited", "expected an integer"},
        BadValue{"speed", "\"fast\"", "/speed", "expected a number, found the string \"fast\""},
        BadValue{"label", "7", "/label", "expected a string"},
        BadValue{"v3", "[1, 2]", "/v3", "expected [x, y, z], found an array of 2"},
        BadValue{"turn", "[0, 0, 0, 0]", "/turn", "must not be [0, 0, 0, 0]"},
        BadValue{"tint", "\"#12345\"", "/tint", "colour \"#12345\" is not #RRGGBB or #RRGGBBAA"},
        BadValue{"tint", "[1, 1]", "/tint", "expected a colour"},
        BadValue{"action", "2", "/action",
                 "expected a GateAction name (ADD, SUBTRACT, MULTIPLY), found the number 2"},
        BadValue{"params", "[]", "/params", "expected an object of GateParameters fields"},
        BadValue{"numbers", "{\"a\": 1}", "/numbers", "expected an array, found an object"},
        BadValue{"paramList", "[{}, {\"_gateAction\": \"X\"}]", "/paramList/1/_gateAction",
                 "unknown GateAction 'X'"},
        BadValue{"target", "\"Left\"", "/target", "expected a reference {\"ref\": \"path\"}"},
        BadValue{"target", "{\"ref\": \"A\", \"component\": \"Gate\"}", "/target/component",
                 "\"component\" only applies to a reference to a component"},
        BadValue{"peer", "{\"ref\": \"A\", \"component\": \"Nope\"}", "/peer/component",
                 "unknown component type 'Nope'"},
        BadValue{"peer", "{\"ref\": \"A\", \"path\": \"B\"}", "/peer/path",
                 "unknown key 'path' in a reference"},
        // The lone context has no objects, assets or templates to link.
        BadValue{"peer", "{\"ref\": \"A\"}", "/peer", "object reference 'A' is not possible here"},
        BadValue{"money", "{\"asset\": \"Money\"}", "/money/asset", "no data asset 'Money'"},
        BadValue{"spawn", "\"templates/gem.json\"", "/spawn", "expected a template link"},
        BadValue{"onEvent", "{}", "/onEvent", "expected an array of calls"},
        BadValue{"onEvent", "[{\"target\": {\"ref\": \"A\"}}]", "/onEvent/0/call",
                 "expected the operation name"},
        BadValue{"onEvent", "[{\"target\": {\"ref\": \"A\"}, \"call\": \"Play\", \"when\": 1}]",
                 "/onEvent/0/when", "unknown key 'when' in a call"}));

// ---------------------------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------------------------

TEST(TypeRegistry, BaseTablesCarryOverToSubclasses) {
    test::FreshRegistries fresh;
    test::RegisterTestTypes();
    const TypeRegistry& registry = TypeRegistry::Instance();
    const TypeInfo& runner = *registry.Find("Runner");
    const TypeInfo& mover = *registry.Find("Mover");
    // Compares addresses: the subclass points at the registered table of Mover itself.
    EXPECT_EQ(runner.base, &mover);
    EXPECT_TRUE(runner.IsA(mover));
    // Runner names only Mover as its base, so this link to Component is reached through Mover.
    EXPECT_TRUE(runner.IsA(*registry.Find<Component>()));
    EXPECT_FALSE(mover.IsA(runner));
    EXPECT_EQ(runner.FieldNames(), "speed, boost");
    // SetEnabled comes from neither Mover nor Runner, whose tables do not list it; it shows that
    // operations of Component carry over as well.
    EXPECT_EQ(runner.OperationNames(), "Halt(), SetEnabled(bool)");

    // The inherited field and operation work on the subclass.
    test::Runner r;
    LoneContext ctx;
    // One read fills both the inherited and the own field, with fromObject supplying the address
    // that the table writes through.
    detail::ReadFields(runner, runner.fromObject(r), Json::parse(R"({"speed": 4, "boost": 2})"),
                       ctx, {});
    EXPECT_EQ(r.speed, 4.0f);
    EXPECT_EQ(r.boost, 2.0f);
    // Halt takes no argument, so null is passed for it. The speed of 4 read above makes the drop
    // to 0 visible.
    runner.FindOperation("Halt")->invoke(r, nullptr);
    EXPECT_EQ(r.speed, 0.0f);
}

TEST(TypeRegistry, FindsLiveObjectsByTheirExactType) {
    test::FreshRegistries fresh;
    test::RegisterTestTypes();
    test::Probe probe;
    test::Unlisted unlisted;
    EXPECT_EQ(TypeOf(probe), TypeRegistry::Instance().Find("Probe"));
    // Unlisted derives from Component, which has a table, yet the answer is null: the lookup does
    // not fall back to a base class.
    EXPECT_EQ(TypeOf(unlisted), nullptr);
    // RegisterTestTypes does not name GameObject, so its table is there without the tests adding
    // it.
    EXPECT_EQ(TypeRegistry::Instance().Find("GameObject")->OperationNames(), "SetActive(bool)");
}

TEST(TypeRegistry, RegisteringAgainChangesNothingAndNamesStayUnique) {
    test::FreshRegistries fresh;
    test::RegisterTestTypes();
    const TypeInfo& first = *TypeRegistry::Instance().Find<Probe>();
    // Taken before the second registration, to show that the rows are not appended to the table
    // again.
    const size_t fields = first.fields.size();
    EXPECT_EQ(&RegisterComponent<Probe>("Probe"), &first);
    EXPECT_EQ(first.fields.size(), fields);
    // The two throws cover both directions of the rule: first a new type under a name already in
    // use, then a known type under a second name.
    EXPECT_THROW(RegisterComponent<test::Unlisted>("Probe"), std::logic_error);
    EXPECT_THROW(RegisterComponent<Probe>("Sonde"), std::logic_error);
    // The refused registration must not leave a half-made entry behind.
    EXPECT_EQ(TypeRegistry::Instance().Find<test::Unlisted>(), nullptr);
}

}  // namespace
}  // namespace em
