/*
 * Plays one fixed input script through a whole run and judges it by the trace file alone. The run
 * writes one JSON object per line; the test then sorts the lines by event into phases, level
 * starts and unwanted messages, and compares these with the expected lists. The file can be read
 * only after the run has returned, and the save folder that holds it is removed last.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "common/shipped_run.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

// The shipped runner demo, headless with its drag script: the phases it goes through, the tool
// changes and the level loads, as the trace records them.
TEST(RunnerDemoRun, RunsGrowsTheToolTwiceAndMovesToTheNextLevel) {
    const fs::path save = test::FreshFolder("em_runner_demo_run");
    RunOptions o = test::ShippedRun("RunnerDemo", save);
    o.frames = 1300;
    o.inputScript = fs::path(EM_SOURCE_DIR) / "content/input/runner_demo_drag.json";
    o.tracePath = save / "trace.jsonl";
    ASSERT_EQ(test::RunQuietly(o), 0);

    std::vector<std::string> phases;
    std::vector<int> levelsStarted;
    int tools = 0, warnings = 0;
    std::ifstream in(o.tracePath);
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json j = nlohmann::json::parse(line);
        const std::string event = j["event"];
        if (event == "runner_demo") {
            phases.push_back(j["phase"]);
            // The highest tool number is kept, while the number of changes is checked by the two
            // "tool changed" entries in the phases.
            if (j["phase"] == "tool changed") tools = std::max(tools, j["tool"].get<int>());
        } else if (event == "analytics" && j["name"] == "level_started") {
            levelsStarted.push_back(j["levelId"]);
        } else if (event == "log" || event == "warning" || event == "error") {
            // Each such line is reported with its text and reading goes on, so one run shows them
            // all.
            ++warnings;
            ADD_FAILURE() << line;
        }
    }
    const std::vector<std::string> expected = {
        "idle", "run", "grow", "tool changed", "tool changed", "swing", "next level",
        "run",  "hit", "win",  "retry",        "lose",         "done"};
    EXPECT_EQ(phases, expected);
    EXPECT_EQ(tools, 2) << "stone, then the club, then the axe";
    // Three starts go with the one "next level" and the one "retry" in the phases: level 0, then
    // 1, then 1 again.
    EXPECT_EQ(levelsStarted, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(warnings, 0);
    fs::remove_all(save);
}

}  // namespace
}  // namespace em::app
