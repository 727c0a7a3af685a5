/*
 * Loads fixture folders through ContentDatabase and checks what comes out: a precise list of
 * errors for broken content, or prototype trees, scenes and assets for good content. The broken
 * cases are one parameterized test over a table of folders. The good cases look at the prototypes
 * directly, without instantiating them, and compare pointers to prove that references landed in
 * the right copy of a nested template. Registries are set up before a load and outlive the
 * databases made from it.
 */
#include "platform/content/content_loader.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"

namespace em {
namespace {

using test::FixtureRoot;
using test::LoadFixture;

// ---------------------------------------------------------------------------------------------
// Broken content: each case is a folder under tests/data/content/broken/ and must give exactly
// the errors listed (file and JSON path exactly, the message containing the text shown).
// ---------------------------------------------------------------------------------------------

struct ExpectedError {
    // Path inside the content folder, written with forward slashes as the loader reports it.
    std::string file;
    // JSON pointer to the offending value; empty when the error concerns the file as a whole, such
    // as invalid JSON or a duplicate asset name.
    std::string jsonPath;
    // A piece of the message, so long lists of fields or operations can be cut short here.
    std::string message;
};

// One row of the table. The folder also becomes the test's name suffix, so it must be unique and
// hold just letters, digits and underscores, as gtest requires.
struct BrokenCase {
    std::string folder;
    std::vector<ExpectedError> errors;
};

// gtest finds this by argument-dependent lookup when it prints a parameter, so it has to stay in
// the namespace of BrokenCase. Without it a failure would show the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.folder;
}

// "/children/0" `levels` times: where a tree of nested children first goes too deep.
std::string NestedPath(int levels) {
    // Each step adds two JSON levels, the array and the object in it. NestedPath(50) therefore
    // names an object 100 levels below the root object, the first one past the limit of 100.
    std::string path;
    for (int i = 0; i < levels; ++i)
        path += "/children/0";
    return path;
}

// gtest builds a new fixture object for each case, so fresh_ exists before the body registers its
// types and is destroyed after the body's LoadResult has gone. The body does not use it by name.
class BrokenContent : public ::testing::TestWithParam<BrokenCase> {
    test::FreshRegistries fresh_;
};

TEST_P(BrokenContent, ReportsFileJsonPathAndWhat) {
    test::RegisterTestTypes();
    const BrokenCase& c = GetParam();
    LoadResult result = ContentDatabase::Load(FixtureRoot("broken/" + c.folder));
    EXPECT_FALSE(result.Ok());
    // The equal count turns "these errors are present" into "these and no others". It is an EXPECT
    // so that the loop below still runs and names what is missing. The order of the errors is not
    // compared.
    EXPECT_EQ(result.errors.size(), c.errors.size()) << result.FormatErrors();
    for (const ExpectedError& want : c.errors) {
        bool found = false;
        // Scans the whole result, since one folder can give errors in several files. All three
        // parts must match on the same error; a right path with another error's message does not
        // count.
        for (const ContentError& got : result.errors)
            found = found || (got.file == want.file && got.jsonPath == want.jsonPath &&
                              got.message.find(want.message) != std::string::npos);
        EXPECT_TRUE(found) << "missing: " << want.file << ": " << want.jsonPath << ": "
                           << want.message << "\ngot:\n"
                           << result.FormatErrors();
    }
}

// Misspellings such as 'cuont', '_gateActoin', 'Left/Gat' and 'nmae' are the subject of their
// cases and must match the fixture files. The path points at the place to edit: a wrong argument
// is reported at "/arg", while a missing one has no value to point at and is reported at "/call".
// A bad reference is reported where it is written, not at its target. One fault may give two
// errors: in symlink_out both the link itself and the template using it are named.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenContent,
    ::testing::Values(
        BrokenCase{"unknown_component_type",
                   {{"templates/a.json", "/components/0/type", "unknown component type 'Nope'"}}},
        BrokenCase{"not_a_component",
                   {{"templates/a.json", "/components/0/type",
                     "'IntData' is a data asset type, not a component"}}},
        BrokenCase{"unknown_field",
                   {{"templates/a.json", "/components/0/cuont",
                     "unknown field 'cuont' on Probe (fields: flag, count,"}}},
        BrokenCase{"unknown_enum_value",
                   {{"templates/a.json", "/components/0/_gateParameters/_gateAction",
                     "unknown GateAction 'ADDD' (valid: ADD, SUBTRACT, MULTIPLY)"}}},
        // Every error of a file is reported, not only the first.
        BrokenCase{"wrong_value_types",
                   {{"templates/a.json", "/components/0/count",
                     "expected an integer, found the string \"three\""},
                    {"templates/a.json", "/components/0/v3/1",
                     "expected a number, found the string \"x\""}}},
        BrokenCase{"unknown_struct_field",
                   {{"templates/a.json", "/components/0/leftGateParameters/_gateActoin",
                     "unknown field '_gateActoin' on GateParameters"}}},
        BrokenCase{"dangling_reference",
                   {{"templates/a.json", "/components/0/leftGate",
                     "dangling reference 'Left/Gat': 'Left' has no child 'Gat'"}}},
        BrokenCase{
            "missing_component_on_reference",
            {{"templates/a.json", "/components/0/leftGate", "'Left' has no Gate component"}}},
        BrokenCase{"unknown_operation",
                   {{"templates/a.json", "/components/0/onTriggered/0/call",
                     "unknown operation 'Explode' on '.' (GameObject: SetActive(bool); Gate: "
                     "TemporaryDisable(), SetEnabled(bool))"}}},
        BrokenCase{"wrong_argument_kind",
                   {{"templates/a.json", "/components/0/onEvent/0/arg",
                     "expected a number for Play(float), found the string \"loud\""}}},
        BrokenCase{"missing_argument",
                   {{"templates/a.json", "/components/0/onEvent/0/call",
                     "Play(float) needs \"arg\": a float"}}},
        BrokenCase{
            "missing_template",
            {{"templates/a.json", "/children/0/template", "file 'templates/nope.json' not found"}}},
        BrokenCase{"template_cycle",
                   {{"templates/b.json", "/children/0/template",
                     "template cycle: templates/a.json -> templates/b.json -> templates/a.json"}}},
        BrokenCase{"path_with_dotdot",
                   {{"templates/a.json", "/children/0/template",
                     "path '../outside.json' leaves the content folder ('..' is not allowed)"}}},
        BrokenCase{
            "absolute_path",
            {{"templates/a.json", "/children/0/template", "path '/tmp/outside.json' is absolute"}}},
        BrokenCase{
            "symlink_out",
            {{"templates/link.json", "", "symbolic link leaves the content folder; not read"},
             {"templates/a.json", "/children/0/template",
              "path 'templates/link.json' leaves the content folder through a symbolic "
              "link"}}},
        BrokenCase{"invalid_json",
                   {{"templates/a.json", "", "invalid JSON: parse error at line 1, column 14"}}},
        BrokenCase{
            "number_out_of_range",
            {{"templates/a.json", "", "number out of range: number overflow parsing '1e400'"}}},
        // A number a float cannot hold would become infinite: each is named, in every file.
        BrokenCase{
            "number_beyond_float",
            {{"templates/a.json", "/position/1", "number 1e+300 is beyond the range of a float"},
             {"templates/a.json", "/children/0/scale", "number -3.5e+38 is beyond"},
             {"data/X.json", "/defaultValue", "number 1e+39 is beyond"}}},
        BrokenCase{"nested_too_deep",
                   {{"templates/a.json", NestedPath(50), "nested more than 100 levels deep"}}},
        BrokenCase{"unknown_asset_type",
                   {{"data/X.json", "/type", "unknown data asset type 'Nope'"}}},
        BrokenCase{"missing_asset",
                   {{"templates/a.json", "/components/0/money/asset", "no data asset 'Nope'"}}},
        BrokenCase{"wrong_asset_type",
                   {{"templates/a.json", "/components/0/money",
                     "data asset 'Other' has type OtherData, not IntData"}}},
        BrokenCase{"scene_path_in_template",
                   {{"templates/a.json", "/components/0/leftGate",
                     "'/Hud' starts at a scene's top level"}}},
        // Found references: the type and the operation are checked at load.
        BrokenCase{
            "found_references",
            {{"templates/a.json", "/components/0/flash/find", "unknown component type 'Nope'"},
             {"templates/a.json", "/components/0/gate/find", "'Flash' is not a Gate"},
             {"templates/a.json", "/components/0/fixedGate", "it needs a SceneRef field"},
             {"templates/a.json", "/components/0/onEnd/0/call",
              "unknown operation 'Explode' on Flash (Play(float), Stop(), "},
             {"templates/a.json", "/components/0/onEnd/1/target/nmae",
              "unknown key 'nmae' in a found reference (keys: find, name, tag)"},
             {"templates/a.json", "/components/0/onEnd/2/call",
              "Play(float) needs \"arg\": a float"}}},
        BrokenCase{"dangling_scene_reference",
                   {{"scenes/s.json", "/objects/1/components/0/onEvent/0/target",
                     "dangling reference '/Hudd/Flash': the scene has no top-level object "
                     "'Hudd'"}}},
        // Override keys hold "/", escaped as "~1" in the JSON pointer.
        BrokenCase{"override_missing_target",
                   {{"templates/a.json", "/children/0/overrides/Model~1Nope:Flash",
                     "override target 'Model/Nope' not found: 'Model' has no child 'Nope'"}}},
        BrokenCase{"override_unknown_field",
                   {{"templates/a.json", "/children/0/overrides/Gate/colour",
                     "unknown field 'colour' on Gate"}}},
        BrokenCase{"override_with_type",
                   {{"templates/a.json", "/children/0/overrides/Gate/type",
                     "unknown field 'type' on Gate"}}},
        BrokenCase{"colour_out_of_range",
                   {{"templates/a.json", "/components/0/positiveColor/0",
                     "colour component 255 is outside 0..1"}}},
        BrokenCase{"missing_scene_file",
                   {{"project.json", "/scenes/0", "file 'scenes/nope.json' not found"}}},
        BrokenCase{"unknown_object_key",
                   {{"templates/a.json", "/postion", "unknown key 'postion' on an object"}}},
        BrokenCase{"duplicate_asset_name",
                   {{"data/b/X.json", "", "asset name 'X' is already used by data/a/X.json"}}},
        BrokenCase{
            "data_file_as_template",
            {{"templates/a.json", "/children/0/template", "'data/X.json' is not a template"}}}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) { return info.param.folder; });

// A folder that cannot be found comes back as one ordinary error in the result, so callers handle
// it like any other refusal.
TEST(ContentLoader, MissingContentFolderIsAnError) {
    test::FreshRegistries fresh;
    LoadResult result = ContentDatabase::Load(FixtureRoot("no_such_folder"));
    ASSERT_FALSE(result.Ok());
    // Must be an ASSERT, because the next line indexes the first error.
    ASSERT_EQ(result.errors.size(), 1u);
    EXPECT_NE(result.errors[0].message.find("not found"), std::string::npos);
}

// The three parts are joined by ": ", and an empty JSON path drops out together with its
// separator, so no doubled colon is left. The LoadBeside test relies on this form when it searches
// the formatted errors.
TEST(ContentError, ReadsAsFilePathMessage) {
    const ContentError e{"templates/gate.json", "/components/0/leftGate", "dangling reference"};
    EXPECT_EQ(e.ToString(), "templates/gate.json: /components/0/leftGate: dangling reference");
    // The extra parentheses keep the commas of the braced list from splitting it into several
    // macro arguments.
    EXPECT_EQ((ContentError{"data/X.json", "", "invalid JSON"}).ToString(),
              "data/X.json: invalid JSON");
}

// ---------------------------------------------------------------------------------------------
// Good content
// ---------------------------------------------------------------------------------------------

// One file beside a loaded database: its links reach the database's templates and assets, the
// database itself is left as it was, and what is wrong names the file.
TEST(ContentLoader, OneFileLoadsBesideALoadedDatabase) {
    // Declared first and so destroyed last, after every database in the test. base likewise
    // outlives the results below, whose links lead into it.
    test::FreshRegistries fresh;
    test::RegisterTestTypes();
    auto base = LoadFixture("good");
    ASSERT_TRUE(base);
    // Kept before the loads so that the later comparison is by identity: an equal but rebuilt
    // prototype would fail it.
    const GameObject* shippedGem = base->Template("templates/gem.json").Prototype();

    // The key is one that base already has. The new gem must take that path in its own database
    // without replacing the shipped one, while its child link is looked up in base.
    LoadResult gem = ContentDatabase::LoadBeside(
        *base, "templates/gem.json",
        R"({"name": "NewGem", "children": [{"template": "templates/red_gate.json"}]})");
    ASSERT_TRUE(gem.Ok()) << gem.FormatErrors();
    // Just the file given is listed; red_gate.json, which it uses, stays the property of base and
    // does not appear here.
    EXPECT_EQ(gem.database->TemplatePaths(), std::vector<std::string>{"templates/gem.json"});
    const GameObject* made = gem.database->Template("templates/gem.json").Prototype();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Name(), "NewGem");
    // The child entry gives no name of its own, so "RedGate" can come only from the template found
    // in base.
    EXPECT_EQ(made->GetTransform().Child(0)->GetGameObject().Name(), "RedGate");
    EXPECT_EQ(base->Template("templates/gem.json").Prototype(), shippedGem) << "base unchanged";

    LoadResult asset = ContentDatabase::LoadBeside(
        *base, "data/Extra.json",
        R"({"type": "IntData", "defaultValue": 2, "linked": {"asset": "Money"}})");
    ASSERT_TRUE(asset.Ok()) << asset.FormatErrors();
    // The linked Money asset is reached in base but not listed here. The new asset's name comes
    // from its file name, "data/Extra.json" giving "Extra".
    ASSERT_EQ(asset.database->Assets().size(), 1u);
    EXPECT_EQ(asset.database->Assets()[0]->Name(), "Extra");

    LoadResult scene = ContentDatabase::LoadBeside(
        *base, "scenes/s.json", R"({"objects": [{"template": "templates/gem.json"}]})");
    ASSERT_TRUE(scene.Ok()) << scene.FormatErrors();
    ASSERT_EQ(scene.database->SceneCount(), 1);
    // The scene's text gives no name, so it takes "s" from "scenes/s.json".
    EXPECT_EQ(scene.database->SceneAt(0)->name, "s");

    // error is a piece of the formatted text, with the file and JSON path in front where the case
    // checks them.
    struct Bad {
        const char* key;
        const char* text;
        const char* error;
    };
    // The rows fail at different points: an unregistered type, a link found neither in the file
    // nor in base, text that does not parse, and a key with the wrong extension. The last is
    // refused although its text is valid JSON.
    for (const Bad& b :
         {Bad{"templates/x.json", R"({"name": "X", "components": [{"type": "Nope"}]})",
              "templates/x.json: /components/0/type: unknown component type"},
          Bad{"data/Y.json", R"({"type": "IntData", "linked": {"asset": "Nope"}})",
              "data/Y.json: /linked/asset: no data asset 'Nope'"},
          Bad{"scenes/z.json", "{", "scenes/z.json: invalid JSON"},
          Bad{"templates/w.txt", "{}", "is not a .json file"}}) {
        SCOPED_TRACE(b.key);
        const LoadResult r = ContentDatabase::LoadBeside(*base, b.key, b.text);
        ASSERT_FALSE(r.Ok());
        EXPECT_NE(r.FormatErrors().find(b.error), std::string::npos) << r.FormatErrors();
    }
}

// Walks the plain results of a load: the listings and their order, lookups that miss, and one
// template's values and references to itself.
TEST(ContentLoader, LoadsTemplatesScenesAndAssets) {
    test::FreshRegistries fresh;
    auto db = LoadFixture("good");
    ASSERT_TRUE(db);
    // The exact list also fixes its order, which is by path. The parentheses around the vector
    // protect its commas from the macro.
    EXPECT_EQ(db->TemplatePaths(),
              (std::vector<std::string>{"templates/course.json", "templates/gate.json",
                                        "templates/gate_area.json", "templates/gem.json",
                                        "templates/red_gate.json", "templates/wiring.json"}));
    ASSERT_EQ(db->SceneCount(), 2);
    EXPECT_EQ(db->SceneAt(0)->name, "First");
    EXPECT_EQ(db->SceneIndex("Second"), 1);
    // A miss is an answer here, not a failure: an unknown name gives -1 and an index past the end
    // gives null.
    EXPECT_EQ(db->SceneIndex("Nope"), -1);
    EXPECT_EQ(db->SceneAt(2), nullptr);
    ASSERT_EQ(db->Assets().size(), 3u);
    EXPECT_EQ(db->Assets()[0]->Name(), "Bonus");  // name order, whatever the folder

    // The leading "./" must be dropped before the lookup, so this spelling finds the same template
    // as "templates/gem.json" does.
    const GameObject* gem = db->Template("./templates/gem.json").Prototype();
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->Tag(), "Pickup");
    EXPECT_EQ(gem->Layer(), 3);
    EXPECT_FALSE(gem->ActiveInHierarchy());  // prototypes never run
    const auto* probe = gem->GetComponent<test::Probe>();
    ASSERT_NE(probe, nullptr);
    // Loading must not start components or run their wake code; wakeSaw would have entries if it
    // had.
    EXPECT_FALSE(probe->HasStarted());
    EXPECT_TRUE(probe->wakeSaw.empty());
    // A template that links itself gets its own prototype.
    EXPECT_EQ(probe->spawn.Prototype(), gem);
    // A reference may resolve to the very component that holds it, so the component has to exist
    // before its references are resolved.
    EXPECT_EQ(probe->peer.Get(), probe);
    const Transform& shine = *gem->GetTransform().Find("Shine");
    // ActiveSelf reads the object's own flag as loaded. ActiveInHierarchy would say nothing here,
    // since the prototype above it is inactive anyway.
    EXPECT_FALSE(shine.GetGameObject().ActiveSelf());
    EXPECT_EQ(shine.LocalScale(), glm::vec3(2.0f));
}

// gate_area.json holds two instances of gate.json; course.json holds gate_area.json and changes
// parts two levels down.
TEST(ContentLoader, NestedTemplatesTakeOverridesAndKeepTheirOwnReferences) {
    test::FreshRegistries fresh;
    auto db = LoadFixture("good");
    ASSERT_TRUE(db);
    // The chain is course, then Area from gate_area.json, then Left and Right from gate.json.
    // Values may be set at each of the three, and the outermost file that sets one wins.
    const GameObject& course = *db->Template("templates/course.json").Prototype();
    const GameObject& area = course.GetTransform().Find("Area")->GetGameObject();
    const auto& gateArea = *area.GetComponent<test::GateArea>();
    const GameObject& left = area.GetTransform().Find("Left")->GetGameObject();
    const GameObject& right = area.GetTransform().Find("Right")->GetGameObject();

    EXPECT_EQ(area.GetTransform().LocalPosition(), glm::vec3(0, 0, 30));
    EXPECT_EQ(left.GetTransform().LocalPosition(), glm::vec3(-2.5f, 0, 0));
    // References inside the nested copies point at this tree's parts, not gate_area.json's.
    EXPECT_EQ(gateArea.leftGate.Get(), left.GetComponent<test::Gate>());
    EXPECT_EQ(gateArea.rightGate.Get(), right.GetComponent<test::Gate>());

    const auto& leftGate = *left.GetComponent<test::Gate>();
    // course.json changed one field of the struct; gate_area.json's colour and gate.json's
    // action stay.
    EXPECT_EQ(leftGate._gateParameters._evolutionUnitValue, 99);
    EXPECT_EQ(leftGate._gateParameters._gateAction, test::GateAction::ADD);
    EXPECT_EQ(leftGate.positiveColor, (Color{1, 0, 0, 1}));
    // leftGateParameters belongs to the GateArea component and is separate from the Left gate's
    // own _gateParameters: MULTIPLY 20 here against ADD 99 there.
    EXPECT_EQ(gateArea.leftGateParameters._gateAction, test::GateAction::MULTIPLY);
    EXPECT_EQ(gateArea.leftGateParameters._evolutionUnitValue, 20);
    EXPECT_FALSE(right.GetTransform().Find("Model")->GetGameObject().ActiveSelf());

    // The override in gate_area.json replaced Left's list: it now stops Right's model.
    ASSERT_EQ(leftGate.onTriggered.PersistentCalls().size(), 1u);
    // Lists, unlike structs, are replaced whole: with merging, the Play call from gate.json would
    // still be present beside Stop.
    const PersistentCall& call = leftGate.onTriggered.PersistentCalls()[0];
    EXPECT_EQ(call.operation->name, "Stop");
    // The call sits on Left yet its target lies under Right. A path in an override is therefore
    // resolved from the file that writes the override, not from the object being overridden.
    EXPECT_EQ(call.target.Get(),
              right.GetTransform().Find("Model")->GetGameObject().GetComponent<test::Flash>());
    // Right kept gate.json's own wiring, pointing at its own model.
    const auto& rightCalls = right.GetComponent<test::Gate>()->onTriggered.PersistentCalls();
    ASSERT_EQ(rightCalls.size(), 1u);
    EXPECT_EQ(rightCalls[0].operation->name, "Play");
    // 0.25 has an exact binary form, so plain equality is sound whether it passed through a float
    // or a double.
    EXPECT_EQ(rightCalls[0].arg.f, 0.25);
    // Both gates come from the same file and the same path, so this shows that the copied call was
    // moved to Right's Model and not left on the prototype's.
    EXPECT_EQ(rightCalls[0].target.Get(),
              right.GetTransform().Find("Model")->GetGameObject().GetComponent<test::Flash>());
}

// Here the template is the root itself and not a child, so its name, its overrides and its added
// child apply directly to the copy of gate.json.
TEST(ContentLoader, VariantRootIsAnInstanceOfAnotherTemplate) {
    test::FreshRegistries fresh;
    auto db = LoadFixture("good");
    ASSERT_TRUE(db);
    const GameObject& red = *db->Template("templates/red_gate.json").Prototype();
    EXPECT_EQ(red.Name(), "RedGate");
    EXPECT_EQ(red.GetComponent<test::Gate>()->positiveColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(red.GetComponent<test::Gate>()->_gateParameters._evolutionUnitValue, 10);
    // The override reaches a component on a child; the disabled flag is on the Flash, not on the
    // Model object.
    EXPECT_FALSE(
        red.GetTransform().Find("Model")->GetGameObject().GetComponent<test::Flash>()->Enabled());
    // Added children join the inherited ones instead of replacing them, and come after them, which
    // is why Glow is Child(1).
    ASSERT_EQ(red.GetTransform().ChildCount(), 2u);  // gate.json's Model, and the added Glow
    EXPECT_EQ(red.GetTransform().Child(1)->Name(), "Glow");
    // gate.json itself is untouched.
    EXPECT_EQ(
        db->Template("templates/gate.json").Prototype()->GetComponent<test::Gate>()->positiveColor,
        (Color{0, 1, 0, 1}));
}

// Paths beginning with "/" start at the scene's top level. Templates are refused such paths, as
// the scene_path_in_template case shows, so a scene has to supply these links itself.
TEST(ContentLoader, SceneReferencesReachTheTopLevel) {
    test::FreshRegistries fresh;
    auto db = LoadFixture("good");
    ASSERT_TRUE(db);
    const ContentScene& scene = *db->SceneAt(0);
    // The roots are indexed below, in the order relied on here: the Hud, the object with the
    // Probe, and the instance holding Left.
    ASSERT_EQ(scene.roots.size(), 3u);
    const GameObject& hudFlash = scene.roots[0]->GetTransform().Find("Flash")->GetGameObject();
    const auto& probe = *scene.roots[1]->GetComponent<test::Probe>();
    // target refers to the game object and flash to a component on it, so the same place in the
    // scene is reached through both kinds of reference.
    EXPECT_EQ(probe.target.Get(), &hudFlash);
    EXPECT_EQ(probe.flash.Get(), hudFlash.GetComponent<test::Flash>());
    // Asset references share the database's one object and are not given a copy.
    EXPECT_EQ(probe.money, db->FindAsset("Money"));
    // The override written in the scene reaches the scene's Hud from inside the instance.
    const auto& leftGate =
        *scene.roots[2]->GetTransform().Find("Left")->GetGameObject().GetComponent<test::Gate>();
    // As in the nested templates, the scene's override replaces the list, leaving one call whose
    // target is outside the instance altogether.
    ASSERT_EQ(leftGate.onTriggered.PersistentCalls().size(), 1u);
    EXPECT_EQ(leftGate.onTriggered.PersistentCalls()[0].target.Get(),
              hudFlash.GetComponent<test::Flash>());
}

}  // namespace
}  // namespace em
