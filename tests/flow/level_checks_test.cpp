// Level templates that could never be played to their end are refused when the content loads:
// one small level (a track, an end trigger, a shaft) is written with one thing broken per case.

#include "flow/level_checks.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <string>

#include "app/game_app.h"
#include "common/temp_folder.h"
#include "platform/content/content.h"

namespace em {
namespace {

using Json = nlohmann::json;

// The smallest level that loads: a 50 m track, an end trigger at its far end and the shaft whose
// EndingTrigger it calls. The cases reach the children by index (0 track, 1 end, 2 shaft), so
// their order must stay as it is.
Json PlayableLevel() {
    return Json::parse(R"({
      "name": "L",
      "components": [{"type": "Level", "levelSpline": {"ref": "Track"}}],
      "children": [
        {"name": "Track",
         "components": [{"type": "SplineTrack", "points": [[0, 0, 0], [0, 0, 25], [0, 0, 50]]}]},
        {"name": "End", "position": [0, 0, 50],
         "components": [
           {"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 1]},
           {"type": "TriggerEnterListener", "tags": ["Player"],
            "onEnter": [{"target": {"ref": "Shaft", "component": "EndingManager"},
                         "call": "EndingTrigger"}]}]},
        {"name": "Shaft", "components": [{"type": "EndingManager"}]}]
    })");
}

struct Case {
    const char* name;
    std::function<void(Json&)> breakIt;
    const char* error;  // "" when the level loads
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Case.
// Failures then print the name instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

class LevelChecks : public ::testing::TestWithParam<Case> {};

// Writes a level data file and its template to a fresh folder, breaks the template, loads the
// folder and looks for the expected text among the errors.
TEST_P(LevelChecks, AnUnplayableLevelIsRefusedNamingTheTemplate) {
    app::RegisterGameTypes();
    const Case& c = GetParam();
    const auto root = test::FreshFolder("em-level-checks");
    std::filesystem::create_directories(root / "data");
    std::filesystem::create_directories(root / "templates");
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete before the load reads it.
    std::ofstream(root / "data/L1.json")
        << R"({"type": "LevelData", "levelPrefab": {"template": "templates/level.json"}})";
    Json level = PlayableLevel();
    c.breakIt(level);
    std::ofstream(root / "templates/level.json") << level.dump();

    const LoadResult result = ContentDatabase::Load(root);
    // Removed before the first assertion, because a failing ASSERT returns at once and would leave
    // the folder behind.
    std::filesystem::remove_all(root);
    if (*c.error == '\0') {
        EXPECT_TRUE(result.Ok()) << result.FormatErrors();
        return;
    }
    ASSERT_FALSE(result.Ok());
    const std::string text = result.FormatErrors();
    EXPECT_NE(text.find(c.error), std::string::npos) << text;
}

// Returns a reference into the document, so assigning to it edits the level. The non-const
// operator[] creates missing entries instead of failing, so a change to the base layout must be
// matched here.
Json& Points(Json& level) {
    return level["children"][0]["components"][0]["points"];
}
Json& EndSize(Json& level) {
    return level["children"][1]["components"][0]["size"];
}

// The case names become part of the test names, so they must be unique and use just letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelChecks,
    ::testing::Values(
        Case{"playable", [](Json&) {}, ""},
        Case{"scripted_without_a_shaft",
             [](Json& l) {  // demo levels end when their script says
                 // The higher index goes first; erasing child 1 first would move the shaft down to
                 // index 1.
                 l["children"].erase(2);
                 l["children"].erase(1);
             },
             ""},
        Case{"null_spline", [](Json& l) { l["components"][0]["levelSpline"] = nullptr; },
             "templates/level.json': the Level has no levelSpline"},
        Case{"no_points", [](Json& l) { Points(l) = Json::array(); },
             "the track 'Track' has 0 points; it needs two or more"},
        Case{"one_point",
             [](Json& l) {
                 Points(l) = Json::array({{0, 0, 0}});
             },
             "the track 'Track' has 1 point;"},
        Case{"identical_points",
             [](Json& l) {
                 // Three points pass the count check, which leaves the zero length as the reason
                 // for refusal.
                 Points(l) = Json::array({{3, 0, 7}, {3, 0, 7}, {3, 0, 7}});
             },
             "the track 'Track' is 0 m along its points"},
        Case{"endless_track",
             [](Json& l) {
                 // 1e30 still fits in a float, so it gets past the number check and is caught by
                 // the length check.
                 Points(l)[2] = {0, 0, 1e30};
             },
             "is 1e+30 m along its points"},
        Case{"point_beyond_float",
             [](Json& l) {
                 // 1e300 is valid JSON and fits a double but not a float, so it is refused while
                 // the number is read, and the error gives its path: point 1, coordinate 2.
                 Points(l)[1] = {0, 0, 1e300};
             },
             "templates/level.json: /children/0/components/0/points/1/2: number 1e+300 is beyond"},
        Case{"no_end_trigger", [](Json& l) { l["children"].erase(1); },
             "nothing calls EndingTrigger"},
        Case{"end_without_collider", [](Json& l) { l["children"][1]["components"].erase(0); },
             "'End' calls EndingTrigger but has no trigger collider"},
        Case{"end_trigger_of_size_0",
             [](Json& l) {
                 EndSize(l) = {0, 0, 0};
             },
             "the end trigger 'End' has a side of 0 m"},
        Case{"absurd_end_trigger",
             [](Json& l) {
                 // One oversized side is enough; the other two keep ordinary values.
                 EndSize(l) = {1e30, 3, 1};
             },
             "has a side of 1e+30 m"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace em
