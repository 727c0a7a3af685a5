// Foundations types authored in content: what loads, and what is refused with its file and
// JSON path.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundations/blackboard.h"
#include "foundations/content_fixture.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_machine.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// A preprocessor only this test knows, to show that content can list any registered one.
struct ClampToTen : IntPreprocessor {
    // Applies when content gives no limit; CtTaps below sets 5 instead.
    int limit = 10;
    // The returned value is what gets stored. This caps upwards only: with limit 5, a 9 becomes 5,
    // while 3 or a negative number passes unchanged.
    int OnValueChange(int v) override { return std::min(v, limit); }
};

// The smallest state used here, with one plain behaviour. It serves as CtMenu in the first test
// and as the valid state "Here" that the broken cases refer to.
const char* const kStates =
    R"({"type": "State", "stateBehaviours": [{"type": "BasicStateBehaviour"}]})";

// Writes a set of assets that link each other by name, loads them once, and then checks the
// resulting objects. A file may name an asset written after it, since nothing is read before Load.
TEST(FoundationsContent, AuthoredAssetsLoadWithEveryField) {
    // Has to come before Load: the "type" text in a _preprocessors entry is looked up among the
    // types registered for that base, and an unknown name is refused.
    RegisterPolymorphic<IntPreprocessor, ClampToTen>(
        "TestClampToTen", [](TypeBuilder<ClampToTen>& t) { t.Field("limit", &ClampToTen::limit); });
    test::ContentFolder folder;
    folder.Write("data/CtMenu.json", kStates);
    // Only the second behaviour has a _name. The nested one is left without, so that its name must
    // be built from the state it links, giving "NestedCtMenu". The null onExit shows that a link
    // may be left empty on purpose.
    folder.Write("data/CtPlay.json", R"({"type": "State", "stateBehaviours": [
        {"type": "NestedState", "state": {"asset": "CtMenu"}},
        {"type": "EventStateBehaviour", "_name": "Go", "onEnter": {"asset": "CtGo"}, "onExit": null}]})");
    folder.Write("data/CtGo.json", R"({"type": "ScriptableEvent", "UseNameAsKey": false})");
    // The initial value goes through the preprocessors like a written one: 9 with the limit of 5
    // is stored as 5. The conditions in CtFlow are later evaluated against that 5.
    folder.Write("data/CtTaps.json", R"({"type": "IntScriptableData", "Description": "taps",
        "_preprocessors": [{"type": "TestClampToTen", "limit": 5}],
        "_initialisation": {"type": "DefaultIntInitialisation", "m_initialValue": 9}})");
    folder.Write("data/CtSpeed.json", R"({"type": "FloatScriptableData",
        "_initialisation": {"type": "DefaultFloatInitialisation", "m_initialValue": 2.5}})");
    // The content gives three Euler angles in degrees although the asset holds a quaternion; here
    // that is a quarter turn about Y.
    folder.Write("data/CtTurn.json", R"({"type": "QuaternionScriptableData",
        "_initialisation": {"type": "DefaultQuaternionInitialisation", "m_initialValue": [0, 90, 0]}})");
    // With UseNameAsKey off the value is kept under a key other than the asset's name, which the
    // lookup by name further down relies on.
    folder.Write("data/CtSpot.json", R"({"type": "Vector3ScriptableData", "UseNameAsKey": false,
        "_initialisation": {"type": "DefaultVector3Initialisation", "m_initialValue": [1, 2, 3]}})");
    folder.Write("data/CtWho.json", R"({"type": "StringScriptableData",
        "_initialisation": {"type": "DefaultStringInitialisation", "m_initialValue": "Ann"}})");
    // This initialisation has no value field. It still stores something, namely an empty
    // reference, which differs from storing nothing.
    folder.Write("data/CtFollow.json", R"({"type": "TransformScriptableData",
        "_initialisation": {"type": "DefaultTransformInitialisation"}})");
    // The null in the middle must keep its place, so that later entries do not move up and the
    // list still has three.
    folder.Write("data/CtBoard.json", R"({"type": "Blackboard",
        "dataKeys": [{"asset": "CtTaps"}, null, {"asset": "CtWho"}]})");
    // The two transitions cover both ends: the first spells out its mode and conditions, the
    // second leaves them out and gets the defaults. m_compareLocal chooses the right-hand side of
    // a condition: false reads the asset in m_ComparedData, true reads the value in
    // m_ComparedLocal.
    folder.Write("data/CtFlow.json", R"({"type": "StateMachineDescription",
        "_startingState": {"asset": "CtMenu"}, "_defaultState": null,
        "_stateTransitions": [
          {"startState": {"asset": "CtMenu"}, "endState": {"asset": "CtPlay"},
           "transitionMode": "AutomaticAndManual",
           "transitionConditions": [
             {"type": "IntConditionData", "m_Data": {"asset": "CtTaps"}, "m_compareLocal": false,
              "m_ComparedData": {"asset": "CtTaps"}, "m_comparison": "NotEqual"},
             {"type": "StringConditionData", "m_Data": {"asset": "CtWho"}, "m_compareLocal": true,
              "m_ComparedLocal": "Bob", "m_comparison": "Less"}]},
          {"startState": {"asset": "CtPlay"}, "endState": {"asset": "CtMenu"}}]})");

    // The result owns the database and its assets, so the raw pointers taken from it below are
    // valid only as long as this variable lives.
    LoadResult content = folder.Load();
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    const ContentDatabase& db = *content.database;

    // FindAsset returns the base type; the cast also proves that the "type" text created the right
    // class.
    auto* taps = dynamic_cast<IntScriptableData*>(db.FindAsset("CtTaps"));
    ASSERT_NE(taps, nullptr);
    EXPECT_EQ(taps->Description, "taps");
    EXPECT_EQ(taps->Value(), 5) << "enabled on load: 9, preprocessed by the authored clamp";
    EXPECT_FLOAT_EQ(dynamic_cast<FloatScriptableData*>(db.FindAsset("CtSpeed"))->Value(), 2.5f);
    const glm::quat turn = dynamic_cast<QuaternionScriptableData*>(db.FindAsset("CtTurn"))->Value();
    const glm::quat quarterTurn = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    // A quaternion and its negative describe the same rotation, so their dot product with the
    // expected one may be 1 or -1. The absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(turn, quarterTurn)), 1.0f, 1e-5f) << "Euler degrees in content";
    auto* spot = dynamic_cast<Vector3ScriptableData*>(db.FindAsset("CtSpot"));
    EXPECT_FALSE(spot->UseNameAsKey);
    EXPECT_EQ(spot->Value(), glm::vec3(1, 2, 3));
    // The asset itself can read its value, but an accessor made from the asset's name finds
    // nothing, so the two do not share a key.
    glm::vec3 byName{};
    EXPECT_FALSE(Vector3DataAccessor("CtSpot").TryGetValue(byName)) << "its own key";
    EXPECT_EQ(dynamic_cast<StringScriptableData*>(db.FindAsset("CtWho"))->Value(), "Ann");
    auto* follow = dynamic_cast<TransformScriptableData*>(db.FindAsset("CtFollow"));
    Ref<Transform> none;
    // True means that a value is stored, even though the stored reference points to nothing. An
    // uninitialised asset would give false.
    EXPECT_TRUE(follow->TryGetValue(none)) << "initialised with none";
    auto* board = dynamic_cast<Blackboard*>(db.FindAsset("CtBoard"));
    ASSERT_EQ(board->dataKeys.size(), 3u);
    // A link resolves to the very object in the database, not to a copy, so pointers can be
    // compared.
    EXPECT_EQ(board->dataKeys[0], taps);
    EXPECT_EQ(board->dataKeys[1], nullptr);

    auto* flow = dynamic_cast<StateMachineDescription*>(db.FindAsset("CtFlow"));
    ASSERT_EQ(flow->_stateTransitions.size(), 2u);
    const StateTransition& first = flow->_stateTransitions[0];
    EXPECT_EQ(first.transitionMode, StateTransition::TransitionMode::AutomaticAndManual);
    EXPECT_EQ(flow->_stateTransitions[1].transitionMode, StateTransition::TransitionMode::Automatic)
        << "left out: the first mode";
    // Checked with ASSERT because the next lines index both conditions.
    ASSERT_EQ(first.transitionConditions.size(), 2u);
    // Both sides of this condition are CtTaps, so it asks whether 5 differs from 5.
    EXPECT_FALSE(first.transitionConditions[0]->Value()) << "5 is not unequal to itself";
    EXPECT_TRUE(first.transitionConditions[1]->Value()) << "\"Ann\" orders before \"Bob\"";
    auto* play = dynamic_cast<State*>(db.FindAsset("CtPlay"));
    ASSERT_EQ(play->stateBehaviours.size(), 2u);
    EXPECT_EQ(play->stateBehaviours[0]->Name(), "NestedCtMenu");
    EXPECT_EQ(play->stateBehaviours[1]->Name(), "Go");
}

// One broken piece per case; each must be refused naming its file and JSON path.
TEST(FoundationsContent, BrokenReferencesAndTypesAreRefusedWithFileAndPath) {
    // One broken file together with the error it must cause.
    struct Case {
        // Shown when the case fails, to tell it from the others in the loop.
        const char* label;
        // Where the text is written inside the content folder. A path below scenes/ also makes the
        // loop list the scene in the project file.
        const char* file;
        // The whole file, valid JSON with one thing wrong in it.
        const char* text;
        const char* expected;  // a piece of "file: path: message"
    };
    // The paths show where an error is pinned. A name that does not exist is reported at the
    // "asset" member, as in /_stateTransitions/0/endState/asset, while an asset of the wrong type
    // is reported at the link itself, /_stateTransitions/0/endState. List positions count from 0,
    // so "Gone", the second blackboard entry, is at /dataKeys/1. An unknown type name is answered
    // with the types allowed at that place.
    const Case cases[] = {
        {"missing starting state", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_startingState": {"asset": "Nowhere"}})",
         "data/BadFlow.json: /_startingState/asset: no data asset 'Nowhere'"},
        {"missing transition end", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "endState": {"asset": "There"}}]})",
         "data/BadFlow.json: /_stateTransitions/0/endState/asset: no data asset 'There'"},
        {"a transition end that is not a state", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "endState": {"asset": "Counter"}}]})",
         "data/BadFlow.json: /_stateTransitions/0/endState: data asset 'Counter' has type "
         "IntScriptableData, not State"},
        {"missing data asset of a condition", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "endState": {"asset": "Here"},
              "transitionConditions": [{"type": "IntConditionData", "m_Data": {"asset": "Score"}}]}]})",
         "data/BadFlow.json: /_stateTransitions/0/transitionConditions/0/m_Data/asset: no data "
         "asset 'Score'"},
        {"unknown condition type", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "endState": {"asset": "Here"},
              "transitionConditions": [{"type": "IntCondition"}]}]})",
         "data/BadFlow.json: /_stateTransitions/0/transitionConditions/0/type: unknown type "
         "'IntCondition' here (types: BoolConditionData, FloatConditionData, IntConditionData, "
         "StringConditionData)"},
        {"condition on the wrong kind of asset", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "endState": {"asset": "Here"},
              "transitionConditions": [{"type": "FloatConditionData", "m_Data": {"asset": "Counter"}}]}]})",
         "/_stateTransitions/0/transitionConditions/0/m_Data: data asset 'Counter' has type "
         "IntScriptableData, not FloatScriptableData"},
        {"unknown transition mode", "data/BadFlow.json",
         R"({"type": "StateMachineDescription", "_stateTransitions": [
             {"startState": {"asset": "Here"}, "transitionMode": "Sometimes"}]})",
         "/_stateTransitions/0/transitionMode: unknown TransitionMode 'Sometimes' (valid: "
         "Automatic, Manual, AutomaticAndManual)"},
        {"unknown behaviour", "data/BadState.json",
         R"({"type": "State", "stateBehaviours": [{"type": "Basic"}]})",
         "data/BadState.json: /stateBehaviours/0/type: unknown type 'Basic'"},
        {"unknown field of a behaviour", "data/BadState.json",
         R"({"type": "State", "stateBehaviours": [{"type": "NestedState", "states": []}]})",
         "data/BadState.json: /stateBehaviours/0/states: unknown field 'states' on NestedState"},
        {"a behaviour without a type", "data/BadState.json",
         R"({"type": "State", "stateBehaviours": [{"state": null}]})",
         "data/BadState.json: /stateBehaviours/0: expected an object {\"type\": "},
        {"initial value of the wrong type", "data/BadValue.json",
         R"({"type": "IntScriptableData",
             "_initialisation": {"type": "DefaultIntInitialisation", "m_initialValue": "three"}})",
         "data/BadValue.json: /_initialisation/m_initialValue: expected an integer"},
        {"an initialisation of another value type", "data/BadValue.json",
         R"({"type": "IntScriptableData", "_initialisation": {"type": "DefaultFloatInitialisation"}})",
         "data/BadValue.json: /_initialisation/type: unknown type 'DefaultFloatInitialisation' "
         "here (types: DefaultIntInitialisation)"},
        {"missing blackboard entry", "data/BadBoard.json",
         R"({"type": "Blackboard", "dataKeys": [{"asset": "Counter"}, {"asset": "Gone"}]})",
         "data/BadBoard.json: /dataKeys/1/asset: no data asset 'Gone'"},
        {"accessor that is not a key", "scenes/s.json",
         R"({"name": "S", "objects": [{"name": "Label", "components": [
             {"type": "TextIntAccessorLink", "data": 5}]}]})",
         "scenes/s.json: /objects/0/components/0/data: expected a data key"},
        {"listener on a missing asset", "scenes/s.json",
         R"({"name": "S", "objects": [{"name": "L", "components": [
             {"type": "StateEventListener", "state": {"asset": "Lost"}}]}]})",
         "scenes/s.json: /objects/0/components/0/state/asset: no data asset 'Lost'"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps one broken file from adding its errors to the next
        // case.
        test::ContentFolder folder;
        // Here and Counter exist in every case, so a link to them resolves and the error can come
        // only from the piece that is broken.
        folder.Write("data/Here.json", kStates);
        folder.Write("data/Counter.json", R"({"type": "IntScriptableData"})");
        folder.Write("project.json", R"({"scenes": []})");
        // rfind with position 0 can match only at the start, so this asks whether the path begins
        // with scenes/. The second write then replaces the empty project file. Other cases keep
        // the empty list, as they have no scene file to name.
        if (std::string(c.file).rfind("scenes/", 0) == 0)
            folder.Write("project.json", R"({"scenes": ["scenes/s.json"]})");
        folder.Write(c.file, c.text);
        const LoadResult result = folder.Load();
        // Ends the whole test at the first case that loads without an error, and the cases after
        // it do not run. A wrong message below fails only its own case.
        ASSERT_FALSE(result.Ok()) << c.label;
        const std::string errors = result.FormatErrors();
        // Looks for a piece of the joined errors, so further messages do not matter, and an
        // expected text may start at the JSON path without the file.
        EXPECT_NE(errors.find(c.expected), std::string::npos)
            << c.label << "\nexpected: " << c.expected << "\nfound:\n"
            << errors;
    }
}

}  // namespace
}  // namespace em
