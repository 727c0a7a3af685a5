/*
 * Plays the UI demo for 9.5 seconds from an input script and judges the run by what it leaves in a
 * fresh folder: a trace with one JSON value per line and a preferences file. The trace is walked
 * in order, so the reload event splits the counter values into those before and those after it.
 * The folder is removed only once both files have been read.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty list, which the caller's expectations then reject. A
// blank or malformed line makes parse throw.
std::vector<nlohmann::json> ReadTrace(const fs::path& path) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// The shipped UI demo with its scripted finger: open and close the menu, a long hold and a tap
// on the hold button, a swipe, the hint, then the reload behind the transition cover.
TEST(UiDemoRun, ClicksCountsAndTheReloadShowInTheTrace) {
    const fs::path save = test::FreshFolder("em_ui_demo_run");
    RunOptions o = test::ShippedRun("UiDemo", save);
    o.seconds = 9.5;
    o.inputScript = fs::path(EM_SOURCE_DIR) / "tests/data/ui/ui_demo_input.json";
    o.tracePath = save / "trace.jsonl";
    // Captured so the game's output stays out of the test report; the text itself is dropped.
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunGame(o), 0);
    testing::internal::GetCapturedStdout();

    std::vector<std::string> clicks;
    std::vector<int> countsBeforeReload, countsAfterReload;
    // -1 means "not seen yet", and the loop relies on it to tell whether the reload has happened.
    double reloadAt = -1, coverDoneAt = -1, coveredAt = -1;
    for (const nlohmann::json& l : ReadTrace(o.tracePath)) {
        const std::string event = l["event"];
        const double t = l["t"];
        ASSERT_NE(event, "log") << l.dump() << ": the demo runs without warnings or errors";
        if (event == "button" && l["what"] == "click") clicks.push_back(l["object"]);
        if (event == "ui_count")
            (reloadAt < 0 ? countsBeforeReload : countsAfterReload).push_back(l["value"]);
        if (event == "transition_covered") coveredAt = t;
        if (event == "scene_reload") reloadAt = t;
        // A transition that ends before the reload is passed over, so only the uncovering of the
        // reloaded scene is timed.
        if (event == "transition_done" && reloadAt > 0) coverDoneAt = t;
    }
    EXPECT_EQ(clicks, (std::vector<std::string>{"MenuButton", "CloseButton", "HoldButton",
                                                "HoldButton", "HintButton", "ResetButton"}));
    EXPECT_EQ(countsBeforeReload, (std::vector<int>{0, 1, 2})) << "counted up one hold at a time";
    EXPECT_EQ(countsAfterReload, (std::vector<int>{2})) << "the data bank outlives the reload";
    EXPECT_NEAR(coveredAt, 7.6 + 0.4, 0.02) << "the reload waits for the 0.4 s in-clip";
    EXPECT_EQ(reloadAt, coveredAt);
    EXPECT_NEAR(coverDoneAt, reloadAt + 0.6, 0.05) << "the reloaded scene uncovers in 0.6 s";

    std::ifstream prefs(save / "preferences.json");
    // With exceptions switched off, a missing or broken file gives a discarded value, which the
    // is_object check reports.
    const nlohmann::json j = nlohmann::json::parse(prefs, nullptr, false);
    ASSERT_TRUE(j.is_object());
    EXPECT_EQ(j.value("UiDemo_Holds", -1), 2) << "the preference label's key was written";
    fs::remove_all(save);
}

}  // namespace
}  // namespace em::app
