// The autopilot's reading of labels and its choice of a line, without a scene; then the
// program's bots headless: a recorded session replays to the same trace.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "bot/autopilot.h"
#include "bot/recording.h"
#include "common/game_driver.h"
#include "common/shipped_run.h"
#include "platform/ui/rect_transform.h"

namespace em::bot {
namespace {

namespace fs = std::filesystem;
using Seen = Autopilot::Seen;

// Both sides of the comparison are optionals, so a label that reads as zero and one with no number
// in it stay apart: "0$" must give 0.0, while "$", "+" and "." must give nullopt. A reader that
// fell back to zero on failure would pass the first and fail the others.
TEST(AutopilotLabels, ReadsNumbersAsTheGameWritesThem) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"+25$", 25.0},      {"-10$", -10.0},     {"40", 40.0},       {"1.5K$", 1500.0},
        {"-2M", -2e6},       {"0$", 0.0},         {"", std::nullopt}, {"$", std::nullopt},
        {"+", std::nullopt}, {".", std::nullopt}, {" 7", 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseLabelNumber(c.text), c.value);
    }
}

TEST(AutopilotLabels, ReadsAGateAsWhatItDoesToTheUnits) {
    const struct {
        const char* text;
        double units;
        std::optional<double> change;
    } cases[] = {
        {"+40$", 300, 40.0},
        {"-20$", 300, -20.0},
        {"x2", 300, 300.0},
        {"x3", 0, 0.0},
        {"\u00F7"
         "2",
         301, -151.0},
        {"\u00F7"
         "3",
         2, -2.0},
        {"x", 300, std::nullopt},
        {"\u00F7", 300, std::nullopt},
        {"x0", 300, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(GateLabelChange(c.text, c.units), c.change);
    }
}

// Each case hands ChooseSide plain lists and compares the side it returns, so no scene or earlier
// case can affect the answer. Paired cases change one input at a time: with +20 at -1.5 and -5 at
// 1.5, the good style must answer -1.5 and the bad one 1.5.
TEST(AutopilotChoice, GatesObstaclesAndMiningGatesByStyle) {
    // The values in braces are the distance ahead, the side (negative is left) and the gate's
    // amount. The rocks below give only the first two.
    const Seen addLeft{10.0f, -1.5f, 20.0}, removeRight{10.0f, 1.5f, -5.0};
    // The two gates stand 0.2 apart in distance and must still count as one row. If the nearer one
    // alone decided, the good style would go to 1.5 for +10 instead of -1.5 for +40.
    const Seen smallRight{10.0f, 1.5f, 10.0}, bigLeft{10.2f, -1.5f, 40.0};
    const Seen farBetter{25.0f, 1.5f, 100.0};  // a later row does not count yet
    // A large gain that is already passed must not pull the runner back: the expected side is 0,
    // not this gate's 1.5.
    const Seen behind{-2.0f, 1.5f, 500.0};
    // The rock ahead sits at 0.1 rather than dead centre, and the case that uses it expects the
    // runner to pass on the left, at 0.1 - 1.9 = -1.8.
    const Seen rockRight{6.0f, 1.5f}, rockAhead{6.0f, 0.1f}, rockFar{20.0f, -1.5f};
    // For a mining gate the third value is the price set against the runner's units: 50 units fall
    // short of 100, while exactly 100 are enough. The way round goes to 1.0 - 2.5 = -1.5, which is
    // 1.0 beyond the gate's left edge at -0.5.
    Seen narrowMine{15.0f, 1.0f, 100.0};
    narrowMine.halfWidth = 1.5f;
    Seen wideMine{15.0f, 0.0f, 100.0};
    wideMine.halfWidth = 4.0f;
    // With no way past it, the gate leaves the line at 0 even when 50 units cannot pay its 100.
    wideMine.passable = false;
    const struct {
        const char* name;
        Style style;
        std::vector<Seen> gates, obstacles, mines;
        double units;
        // The expected answer. Where the runner dodges, it is written as the obstacle's side plus
        // or minus the clearance, so a changed clearance shows which term to edit.
        float side;
    } cases[] = {
        {"good takes the adding gate", Style::Good, {addLeft, removeRight}, {}, {}, 10, -1.5f},
        {"bad takes the removing gate", Style::Bad, {addLeft, removeRight}, {}, {}, 10, 1.5f},
        {"good takes the bigger gain", Style::Good, {smallRight, bigLeft}, {}, {}, 10, -1.5f},
        {"bad takes the smaller gain", Style::Bad, {smallRight, bigLeft}, {}, {}, 10, 1.5f},
        {"the nearest row decides",
         Style::Good,
         {farBetter, removeRight, addLeft},
         {},
         {},
         10,
         -1.5f},
        {"gates behind are gone", Style::Good, {behind}, {}, {}, 10, 0.0f},
        // Its gate still takes the runner a few metres past the pane: a swing towards the next
        // row then would brush the other gate of the pair.
        {"a row just passed holds the line",
         Style::Good,
         {{-2.0f, 0.0f, 120.0}, {-2.0f, 3.1f, -70.0}, {30.0f, 3.0f, 100.0}},
         {},
         {},
         10,
         0.0f},
        {"clear of the row it steers for the next",
         Style::Good,
         {{-5.0f, 0.0f, 120.0}, {-5.0f, 3.1f, -70.0}, addLeft, removeRight},
         {},
         {},
         10,
         -1.5f},
        {"a row out of sight does not count",
         Style::Good,
         {{60.0f, 1.5f, 100.0}},
         {},
         {},
         10,
         0.0f},
        {"nothing ahead keeps the line", Style::Good, {}, {}, {}, 10, 0.0f},
        {"good steers round a rock on its gate's side",
         Style::Good,
         {smallRight, removeRight},
         {rockRight},
         {},
         10,
         1.5f - 1.9f},
        {"good keeps clear of a rock straight ahead",
         Style::Good,
         {},
         {rockAhead},
         {},
         10,
         0.1f - 1.9f},
        {"a rock far off leaves the gate choice",
         Style::Good,
         {addLeft, removeRight},
         {rockFar},
         {},
         10,
         -1.5f},
        {"bad runs into the rock", Style::Bad, {addLeft, removeRight}, {rockRight}, {}, 10, 1.5f},
        {"good goes round a narrow mining gate it cannot afford",
         Style::Good,
         {},
         {},
         {narrowMine},
         50,
         1.0f - 2.5f},
        {"good mines a gate it can afford", Style::Good, {}, {}, {narrowMine}, 100, 0.0f},
        {"a gate across the road cannot be gone round", Style::Good, {}, {}, {wideMine}, 50, 0.0f},
        {"bad never goes round", Style::Bad, {}, {}, {narrowMine}, 50, 0.0f},
        {"good keeps clear of a lone removing gate",
         Style::Good,
         {{10.0f, 0.5f, -40.0}},
         {},
         {},
         10,
         0.5f - 2.1f},
        {"bad keeps clear of a lone adding gate",
         Style::Bad,
         {{10.0f, -0.5f, 40.0}},
         {},
         {},
         10,
         -0.5f + 2.1f},
        {"bad takes a lone removing gate", Style::Bad, {{10.0f, -0.5f, -40.0}}, {}, {}, 10, -0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The float comparison allows a few units of rounding, since sums such as 1.5f - 1.9f need
        // not come out bit for bit as ChooseSide computes them.
        EXPECT_FLOAT_EQ(Autopilot::ChooseSide(c.style, c.gates, c.obstacles, c.mines, c.units),
                        c.side);
    }
}

// ---------------------------------------------------------------------------------------------
// The program
// ---------------------------------------------------------------------------------------------

const fs::path kProgram = fs::path(EM_BINARY_DIR) / "epoch-miner";

// Runs the built program through the shell and waits for it. The shell splits args into words, so
// one string can carry several options, and it sends both output streams to the log, which the
// tests print when a run fails.
int RunProgram(const std::string& args, const fs::path& log) {
    const std::string command = kProgram.string() + " --content " +
                                (fs::path(EM_SOURCE_DIR) / "content").string() + " " + args + " >" +
                                log.string() + " 2>&1";
    const int status = std::system(command.c_str());
    // std::system returns a wait status, not the exit code, so it has to be unpacked. A run that
    // did not end by exiting gives -1, which no check for 0 can mistake for success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Reads the file in binary, so that two traces can be compared byte for byte. A file that cannot
// be opened reads as an empty string, so a caller that needs content has to check for it.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Keeps the events of one kind in file order, which the tests rely on when they follow a run or
// take its first event. Parsing is told not to throw: a blank or cut-off line becomes a discarded
// value, fails the is_object test and is skipped.
std::vector<nlohmann::json> Lines(const fs::path& file, const std::string& event) {
    std::vector<nlohmann::json> out;
    std::istringstream in(Read(file));
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == event) out.push_back(j);
    }
    return out;
}

TEST(Replay, ARecordedBotSessionReplaysToTheSameTrace) {
    const fs::path dir = test::FreshFolder("em_bot_replay");
    // The bad bot loses, retries and moves on; the random one drags all over; each recorded
    // headless and replayed from the file alone.
    for (const std::string bot : {"bad --levels 2", "random --seed 9 --level 1"}) {
        SCOPED_TRACE(bot);
        ASSERT_EQ(RunProgram("--headless --bot " + bot + " --record " + (dir / "r.json").string() +
                                 " --trace " + (dir / "a.jsonl").string(),
                             dir / "a.log"),
                  0)
            << Read(dir / "a.log");
        std::string error;
        const auto settings = ReadScriptSettings(dir / "r.json", &error);
        ASSERT_TRUE(settings) << error;
        // The replay below is given no seed, length or level count on its command line, so the
        // recording has to carry all three.
        EXPECT_TRUE(settings->seed && settings->frames && settings->levels);
        ASSERT_EQ(RunProgram("--headless --input " + (dir / "r.json").string() + " --trace " +
                                 (dir / "b.jsonl").string(),
                             dir / "b.log"),
                  0)
            << Read(dir / "b.log");
        // Two empty or absent traces would also compare equal, so the recorded run must first be
        // shown to have finished a level.
        EXPECT_FALSE(Lines(dir / "a.jsonl", "level_end").empty());
        EXPECT_EQ(Read(dir / "a.jsonl"), Read(dir / "b.jsonl"));
    }
    // A failed ASSERT returns before this line, which leaves the folder with its logs and traces
    // in place for a look.
    fs::remove_all(dir);
}

TEST(Replay, ALossIsTriedOnceMoreThenTheRunMovesOn) {
    const fs::path dir = test::FreshFolder("em_bot_series");
    ASSERT_EQ(RunProgram(
                  "--headless --bot bad --level 1 --levels 3 --trace " + (dir / "t.jsonl").string(),
                  dir / "t.log"),
              0)
        << Read(dir / "t.log");
    // Whatever the content: level 1 first; a first loss is tried again; a win or a second
    // loss moves on to the next level; three levels played.
    int level = 1, attempt = 1, played = 0;
    // Walks the events with the expected level and attempt. If level 1 is lost twice and level 2
    // won at once, the lines must read 1/1, 1/2, 2/1, and played is then 2.
    for (const auto& j : Lines(dir / "t.jsonl", "level_end")) {
        ASSERT_LT(played, 3) << "a line after the last level: " << j.dump();
        EXPECT_EQ(j["level"].get<int>(), level) << j.dump();
        EXPECT_EQ(j["attempt"].get<int>(), attempt) << j.dump();
        const bool won = j["won"].get<bool>();
        if (won) {
            EXPECT_GE(j["units_at_shaft"].get<int>(), 0) << "a win passes the shaft";
        }
        // Only a first loss stays on the level. A win on either attempt, or a loss on the second,
        // counts the level as played and sets the attempt back to 1.
        if (!won && attempt == 1) {
            attempt = 2;
        } else {
            ++played;
            ++level;
            attempt = 1;
        }
    }
    // The loop alone would accept a trace that stops early or holds no level_end at all; this
    // count catches both.
    EXPECT_EQ(played, 3);
    fs::remove_all(dir);
}

// What a gate (action, value) does to `units`, an adding gate paying its whole value.
double GateChange(const std::string& action, double value, double units) {
    if (action == "ADD") return value;
    if (action == "REMOVE") return -value;
    if (action == "MULTIPLY") return units * (value - 1.0);
    return std::floor(units / value) - units;
}

TEST(GoodBot, TakesTheBetterGateOfEveryPairAndHitsNoRockOnCurvingLevels) {
    // The last chapter's levels bend most: a gate read along the runner's heading instead of
    // across the road, or a swing from one gate of a pair into the other, shows here as the
    // worse gate of a pair taken or a rock hit.
    constexpr int kFirst = 25;  // 0-based: levels 26 to 30
    const fs::path dir = test::FreshFolder("em_bot_curves");
    ASSERT_EQ(RunProgram("--headless --bot good --level " + std::to_string(kFirst) +
                             " --levels 5 --save-dir " + (dir / "save").string() + " --trace " +
                             (dir / "t.jsonl").string(),
                         dir / "t.log"),
              0)
        << Read(dir / "t.log");
    EXPECT_EQ(Lines(dir / "t.jsonl", "level_end").size(), 5u);
    for (const auto& j : Lines(dir / "t.jsonl", "obstacle_hit"))
        ADD_FAILURE() << "a rock hit: " << j.dump();

    // Each level's pairs as its template writes them: row name -> left and right parameters.
    using Side = std::pair<std::string, double>;
    std::map<int, std::map<std::string, std::pair<Side, Side>>> pairs;
    for (int level = kFirst; level < kFirst + 5; ++level) {
        std::ifstream in(fs::path(EM_SOURCE_DIR) / "content/templates/levels" /
                         ("level" + std::to_string(level + 1) + ".json"));
        const auto doc = nlohmann::json::parse(in, nullptr, true, /*ignore_comments=*/true);
        for (const auto& child : doc["children"]) {
            if (!child.contains("overrides") || !child["overrides"].contains("GateArea")) continue;
            const auto& area = child["overrides"]["GateArea"];
            const auto side = [](const nlohmann::json& p) {
                return Side{p["_gateAction"].get<std::string>(),
                            p["_evolutionUnitValue"].get<double>()};
            };
            pairs[level][child["name"].get<std::string>()] = {side(area["leftGateParameters"]),
                                                              side(area["rightGateParameters"])};
        }
    }
    ASSERT_FALSE(pairs.empty());
    // Along the trace: the units the runner carried as it reached each gate of a pair, and the
    // change the gate it took makes beside the change the other would have made.
    std::ifstream trace(dir / "t.jsonl");
    int level = -1, attempt = 0, checked = 0;
    double units = 0.0;
    for (std::string line; std::getline(trace, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string event = j.value("event", "");
        if (event == "level_start") {
            level = j["level"].get<int>();
            attempt = j["attempt"].get<int>();
        } else if (event == "units") {
            units = j["units"].get<double>();
        } else if (event == "gate_hit" && attempt == 1 && pairs.count(level) &&
                   pairs[level].count(j.value("row", ""))) {
            const auto& [left, right] = pairs[level][j["row"].get<std::string>()];
            const bool isLeft = j["gate"].get<std::string>() == "Left";
            const Side& taken = isLeft ? left : right;
            const Side& other = isLeft ? right : left;
            const double got = GateChange(taken.first, taken.second, units);
            const double missed = GateChange(other.first, other.second, units);
            // Near a tie the two read alike; an adding gate pays a little under its value.
            EXPECT_GE(got, missed - 0.2 * std::abs(missed) - 1.0)
                << "level " << level + 1 << ", " << j["row"] << ": took " << taken.first << " "
                << taken.second << " beside " << other.first << " " << other.second << " with "
                << units << " units";
            ++checked;
        }
    }
    EXPECT_GE(checked, 20) << "the pairs of five levels";
    fs::remove_all(dir);
}

TEST(Bots, PlayOnFromASavedGame) {
    // One save folder through three runs: a fresh game; the same folder again, where the good
    // bot spends the first level's money on upgrades through the menu before it plays on; and
    // the bad bot on it, which buys nothing.
    const fs::path dir = test::FreshFolder("em_bot_saved");
    const std::string save = " --save-dir " + (dir / "save").string();
    // No run is given a level, so the starting one comes from the save folder. The order of the
    // rows matters: each run has to leave the save one level further on, 0, then 1, then 2, for
    // the next row to hold.
    const struct {
        const char* name;
        std::string args;
        int level;
        bool buys;
    } runs[] = {
        {"a fresh save", "--bot good", 0, false},
        {"the same save again", "--bot good", 1, true},
        {"the bad bot on it", "--bot bad", 2, false},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.name);
        const fs::path trace = dir / "t.jsonl";
        ASSERT_EQ(
            RunProgram("--headless --levels 1 " + r.args + save + " --trace " + trace.string(),
                       dir / "t.log"),
            0)
            << Read(dir / "t.log");
        const auto starts = Lines(trace, "level_start");
        ASSERT_FALSE(starts.empty()) << "the run never started";
        EXPECT_EQ(starts.front()["level"].get<int>(), r.level);
        const auto bought = Lines(trace, "upgrade_bought");
        // Checked both ways: the second run has to buy something, and the other two must buy
        // nothing.
        EXPECT_EQ(!bought.empty(), r.buys);
        for (const auto& b : bought)
            EXPECT_LT(b["frame"].get<int>(), starts.front()["frame"].get<int>())
                << "bought on the menu, before the run: " << b.dump();
        // Each run plays one level, but the bad bot is expected to lose level 2 twice, and both
        // attempts write a line.
        EXPECT_EQ(Lines(trace, "level_end").size(), r.level == 2 ? 2u : 1u) << "a loss is retried";
    }
    fs::remove_all(dir);
}

TEST(Bots, StartTheRunWhereNoButtonCoversTheMenu) {
    // A button across the middle of the menu: a press there buys nothing and starts nothing,
    // so a bot that only ever pressed the middle would wait at the menu for good.
    const fs::path dir = test::FreshFolder("em_bot_covered_menu");
    {
        test::GameDriver game(dir / "save");
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        auto* panel = game.Find("/MenuCanvas/Upgrades")->GetComponent<RectTransform>();
        auto* button = game.Find("/MenuCanvas/Upgrades/StartUnits")->GetComponent<RectTransform>();
        ASSERT_TRUE(panel && button);
        // Stretching the panel over its whole parent makes the button's anchors fractions of that
        // full area, so 0.35 to 0.65 covers the middle 30 percent of the height across the full
        // width. The zero sizes and offset keep the old layout from shifting it.
        panel->anchorMin = {0.0f, 0.0f};
        panel->anchorMax = {1.0f, 1.0f};
        panel->sizeDelta = {0.0f, 0.0f};
        button->anchorMin = {0.0f, 0.35f};
        button->anchorMax = {1.0f, 0.65f};
        button->sizeDelta = {0.0f, 0.0f};
        button->anchoredPosition = {0.0f, 0.0f};
        Autopilot pilot(Style::Good, 1);
        game.GetEngine().SetInputSource(&pilot);
        // The limit is 360 frames. EXPECT is used rather than ASSERT so that a failure still
        // reaches the line that gives the input back.
        EXPECT_TRUE(game.FramesUntil([&] { return game.State() == "InGame"; }, 6 * 60))
            << "still on the menu";
        // The engine was handed a pointer to the local pilot, which is destroyed before game at
        // the end of this block. Putting the driver's own finger back keeps the engine from
        // holding a dead input source while it shuts down.
        game.GetEngine().SetInputSource(&game.Finger());
    }
    fs::remove_all(dir);
}

TEST(Replay, BadArgumentsAndScriptsAreRefusedWithTheirReason) {
    const fs::path dir = test::FreshFolder("em_bot_refused");
    std::ofstream(dir / "seed.json") << R"({"seed": -3, "events": []})";
    // The text only has to appear somewhere in the log, so most rows name just the option or the
    // start of the message. The record row points into a folder that is not created here.
    const struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"--headless --bot clever", "expected good, bad or random, got 'clever'"},
        {"--headless --level -1", "--level"},
        {"--headless --levels 0", "--levels"},
        {"--headless --level 999", "--level 999: the catalogue has"},
        {"--headless --input " + (dir / "seed.json").string(), "/seed: expected a seed"},
        {"--headless --record " + (dir / "no" / "r.json").string(), "--record: the folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        // A crash would also give a nonzero result, so the message is checked too: it shows that
        // the program refused the input for the expected reason.
        EXPECT_NE(RunProgram(c.args, dir / "log"), 0);
        EXPECT_NE(Read(dir / "log").find(c.says), std::string::npos) << Read(dir / "log");
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em::bot
