// The shipped track demo played headless with scripted steering: what the trace shows and what
// the save folder keeps.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/game_app.h"
#include "common/shipped_run.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Engineers' test runs share the temporary folder: every name carries this process's id.
std::string Unique(const std::string& name) {
    return name + "_" + std::to_string(::getpid());
}

// Parsing runs with exceptions off, so a missing or broken file gives a discarded value here
// instead of a parse error.
nlohmann::json Saved(const fs::path& save) {
    std::ifstream in(save / "preferences.json");
    return nlohmann::json::parse(in, nullptr, false);
}

// Plays one whole headless run and returns its trace, one JSON object per line in the order
// written. The save folder is left in place, so a second call with the same folder continues from
// the first one's money and upgrades. `name` only keeps the trace files of different runs apart.
std::vector<nlohmann::json> PlayDemo(const fs::path& save, const char* input,
                                     const std::string& name) {
    app::RunOptions o = test::ShippedRun("TrackDemo", save);
    o.frames = 1800;  // 30 s: the level is won after about 26
    o.inputScript = fs::path(EM_SOURCE_DIR) / "tests/data/track_demo" / input;
    o.tracePath = fs::temp_directory_path() / (Unique(name) + ".jsonl");
    // Keeps the game's console output out of the test log. Each capture has to be closed before
    // the next run opens one, so the text is fetched below and dropped.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // An ASSERT cannot be used in a function that returns a value; after a failed run the trace is
    // still read and returned.
    EXPECT_EQ(app::RunGame(o), 0);
    testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    std::vector<nlohmann::json> lines;
    std::ifstream in(o.tracePath);
    for (std::string line; std::getline(in, line);)
        lines.push_back(nlohmann::json::parse(line));
    fs::remove(o.tracePath);
    return lines;
}

// Keeps the trace order, which the gate and shaft checks rely on. Every line must have an "event"
// key, since the lookup on a const object does not add a missing one.
std::vector<nlohmann::json> Only(const std::vector<nlohmann::json>& lines,
                                 const std::string& event) {
    std::vector<nlohmann::json> out;
    for (const auto& l : lines)
        if (l["event"] == event) out.push_back(l);
    return out;
}

// Gives 0 when the event never occurred; each matching line must carry `field` as a number.
int Sum(const std::vector<nlohmann::json>& lines, const std::string& event, const char* field) {
    int s = 0;
    for (const auto& l : Only(lines, event))
        s += l[field].get<int>();
    return s;
}

// Plays two runs on one save folder. The first starts from an empty folder, so the stored money
// must equal exactly what its trace says was earned; the second checks that a purchase and further
// earnings build on that.
TEST(TrackDemo, ASteeredRunHitsEveryKindOfTrackObjectWinsAndStoresItsEarnings) {
    const fs::path save = test::FreshFolder(Unique("em_track_demo_run"));
    const auto lines = PlayDemo(save, "steer.json", "em_track_demo_run");

    std::vector<std::string> gates;
    for (const auto& g : Only(lines, "gate_hit"))
        gates.push_back(g["action"].get<std::string>() + " " +
                        std::to_string(g["value"].get<int>()));
    EXPECT_EQ(gates, (std::vector<std::string>{"ADD 20", "REMOVE 5", "ADD 30", "REMOVE 10"}));
    EXPECT_EQ(Only(lines, "obstacle_hit").size(), 1u);
    EXPECT_EQ(Only(lines, "collectible").size(), 1u);

    const auto mining = Only(lines, "mining_gate");
    // Has to stop the test on a mismatch, because both entries are indexed next and the first is
    // compared with the second run later.
    ASSERT_EQ(mining.size(), 2u);
    EXPECT_TRUE(mining[0]["pass"].get<bool>());
    EXPECT_FALSE(mining[1]["pass"].get<bool>());
    EXPECT_EQ(Only(lines, "blocks_hit").size(), 4u) << "four swings on the passed gate's group";
    const auto gems = Only(lines, "gem_paid");
    EXPECT_EQ(gems.size(), 6u) << "all six gems of the group fly and pay";

    const auto steps = Only(lines, "shaft_step");
    ASSERT_GE(steps.size(), 2u);
    // Steps are numbered from 0 without gaps or repeats, however many the run reaches.
    for (size_t i = 0; i < steps.size(); ++i)
        EXPECT_EQ(steps[i]["step"], i);
    const auto win = Only(lines, "ending_win");
    ASSERT_EQ(win.size(), 1u);
    EXPECT_EQ(Only(lines, "log").size(), 0u) << "the demo runs without warnings or errors";

    // Gems and shaft steps are the two sources of money in this level; the total is checked
    // against the save rather than a fixed sum.
    const int earned = Sum(lines, "gem_paid", "money") + Sum(lines, "shaft_step", "money");
    EXPECT_EQ(Saved(save)["MoneyData_Value"], earned) << "start (0) plus the level's earnings";

    // A second run buys a head start on the menu, then plays again: 60 spent, the level starts
    // with 15 units instead of 10, and its earnings are added to what was left.
    const auto second = PlayDemo(save, "buy_then_steer.json", "em_track_demo_run2");
    const auto bought = Only(second, "upgrade_bought");
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(bought[0]["upgrade"], "TD_UpgradeStartUnits");
    EXPECT_EQ(bought[0]["price"], 60);
    EXPECT_EQ(Saved(save)["TD_StartUnits_LEVEL"], 1);
    // The steering on the track is the same, so the 5 extra starting units are still the whole
    // difference at the first mining gate.
    EXPECT_EQ(Only(second, "mining_gate")[0]["units"].get<int>(),
              mining[0]["units"].get<int>() + 5);
    const int earned2 = Sum(second, "gem_paid", "money") + Sum(second, "shaft_step", "money");
    // If the first run earned 100 and the second 80, the save would hold 100 - 60 + 80 = 120.
    EXPECT_EQ(Saved(save)["MoneyData_Value"], earned - 60 + earned2);
    fs::remove_all(save);
}

// The level starts with 10 units: the first gate leaves 5, the second would leave -5, and the run
// ends there, before the mining gate.
TEST(TrackDemo, SteeringPastTheAddingGatesIntoTheRemovingOnesLosesTheLevel) {
    const fs::path save = test::FreshFolder(Unique("em_track_demo_lose"));
    const auto lines = PlayDemo(save, "steer_to_lose.json", "em_track_demo_lose");
    std::vector<std::string> gates;
    for (const auto& g : Only(lines, "gate_hit"))
        gates.push_back(g["action"].get<std::string>());
    EXPECT_EQ(gates, (std::vector<std::string>{"REMOVE", "REMOVE"})) << "10 - 5 - 10 is below 0";
    EXPECT_TRUE(Only(lines, "mining_gate").empty()) << "the runner stopped at the loss";
    EXPECT_TRUE(Only(lines, "ending_win").empty());
    // The key may be absent when no money was ever stored, so a missing entry counts as 0.
    EXPECT_EQ(Saved(save).value("MoneyData_Value", 0), 0) << "nothing earned, nothing stored";
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
