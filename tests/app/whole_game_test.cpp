// The whole game, headless, as a player plays it: level 1 run to the end with a scripted
// finger, the win stored, a relaunch continuing at level 2; steering into the removing gates
// loses the level.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_screens.h"
#include "common/game_driver.h"
#include "economy/money_manager.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"
#include "platform/ui/text.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Kind = PointerEvent::Kind;
using Script = std::vector<test::GameDriver::Step>;

// Level 1 opens with three pairs of adding gates, a small and a big one; a tenth of the
// screen's width steers from the middle of the track into one gate.
// The winning line takes the big gate of each pair: left (+20), right (+30), left (+40).
const Script kWinningLine = {
    {0.0, Kind::Down, 0.5f},  {0.2, Kind::Move, 0.40f}, {3.5, Kind::Move, 0.60f},
    {6.8, Kind::Move, 0.40f}, {10.0, Kind::Up, 0.40f},
};
// Level 2 teaches removing gates; its losing line takes them: right (-5 of the starting 10),
// then left (-15).
const Script kLosingLine = {
    {0.0, Kind::Down, 0.5f},
    {0.2, Kind::Move, 0.60f},
    {4.6, Kind::Move, 0.40f},
    {9.0, Kind::Up, 0.40f},
};

// Starts a fresh save at level number `level`, as a player who has won the levels before it.
void StartAt(const fs::path& save, int level) {
    fs::create_directories(save);
    std::ofstream(save / "preferences.json") << "{\"CurrentLevelID\": " << level << "}\n";
}

std::string TextOf(test::GameDriver& game, const std::string& path) {
    GameObject* o = game.Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : "<no text at " + path + ">";
}

// "Left ADD" for each gate the runner went through, in order.
std::vector<std::string> GateHits(const std::vector<std::string>& trace) {
    std::vector<std::string> hits;
    for (const std::string& line : trace) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("event", "") == "gate_hit")
            hits.push_back(j["gate"].get<std::string>() + " " + j["action"].get<std::string>());
    }
    return hits;
}

// Each sound's name the first time it plays, in the order of those first plays.
std::vector<std::string> FirstSounds(const std::vector<std::string>& trace) {
    std::vector<std::string> names;
    for (const std::string& line : trace) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("event", "") != "sound") continue;
        const std::string name = j["name"].get<std::string>();
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

int Units() {
    return AssetRegistry::Find<IntScriptableData>("PlayerUnits")->Value();
}

TEST(WholeGame, WinningLevelOneStoresTheNextLevelAndARelaunchContinuesThere) {
    const fs::path save = test::FreshFolder("em_whole_game_win");
    int moneyShown = 0;
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        ASSERT_EQ(game.State(), "Menu");
        EXPECT_EQ(TextOf(game, "/MenuCanvas/Level"), "Level 1");

        Trace::BeginCapture();
        const bool won = game.Play(
            kWinningLine, [&] { return game.State() == "Win"; }, 60.0);
        const std::vector<std::string> trace = Trace::EndCapture();
        ASSERT_TRUE(won) << "the run reaches the end of the track; state " << game.State();
        std::vector<std::string> hits = GateHits(trace);
        ASSERT_GE(hits.size(), 3u);
        hits.resize(3);
        EXPECT_EQ(hits, (std::vector<std::string>{"Left ADD", "Right ADD", "Left ADD"}))
            << "one gate of each of the first pairs, the big one";
        EXPECT_GT(AssetRegistry::Find<IntScriptableData>("Money")->Value(), 0)
            << "the mining gate's gems and the shaft paid";
        EXPECT_EQ(TextOf(game, "/HudCanvas/Calendar/Value"), std::to_string(Units()))
            << "the calendar shows the year reached";
        EXPECT_TRUE(game.Visible("/WinCanvas/Next"));

        ASSERT_TRUE(game.Tap("/WinCanvas/Next"));
        EXPECT_TRUE(
            game.FramesUntil([&] { return TextOf(game, "/MenuCanvas/Level") == "Level 2"; }, 120))
            << "the next level, behind the cover";
        ASSERT_TRUE(game.Ready());
        EXPECT_EQ(game.State(), "Menu");
        EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 1) << "the next level is stored";
        moneyShown = AssetRegistry::Find<IntScriptableData>("Money")->Value();
        EXPECT_GT(moneyShown, 0);
        EXPECT_EQ(MoneyManager::StoredMoney(), moneyShown) << "the level's earnings are stored";
    }
    {
        test::GameDriver game(save);  // a relaunch over the same save folder
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        EXPECT_EQ(TextOf(game, "/MenuCanvas/Level"), "Level 2");
        EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("LevelNumber")->Value(), 1);
        EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("Money")->Value(), moneyShown);
    }
    fs::remove_all(save);
}

TEST(WholeGame, AWonLevelOneSoundsEachOfItsEventsInTheOrderTheyHappen) {
    const fs::path save = test::FreshFolder("em_whole_game_sounds");
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        Trace::BeginCapture();
        const bool won = game.Play(
            kWinningLine, [&] { return game.State() == "Win"; }, 60.0);
        const std::vector<std::string> trace = Trace::EndCapture();
        ASSERT_TRUE(won) << "state " << game.State();
        const std::vector<std::string> first = FirstSounds(trace);
        // The adding gates, the tool's hits on the mining gate's group, the first gems (let
        // go by the early hits) reaching the counter before the last hit breaks the group,
        // then the win: no event of the run is silent. The game bursts no coins, so the
        // coin's sound is not among them.
        const std::vector<std::string> expected = {"gate_good", "mine_hit", "gem", "block_break",
                                                   "win"};
        std::vector<std::string> seen;
        for (const std::string& name : first)
            if (std::find(expected.begin(), expected.end(), name) != expected.end())
                seen.push_back(name);
        EXPECT_EQ(seen, expected) << "first plays: " << ::testing::PrintToString(first);
        EXPECT_EQ(std::find(first.begin(), first.end(), "gate_bad"), first.end())
            << "the winning line takes no removing gate";
    }
    fs::remove_all(save);
}

TEST(WholeGame, SteeringIntoTheRemovingGatesLosesAndTryAgainReplaysTheLevel) {
    const fs::path save = test::FreshFolder("em_whole_game_lose");
    StartAt(save, 1);
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    Trace::BeginCapture();
    const bool lost = game.Play(
        kLosingLine, [&] { return game.State() == "Fail"; }, 40.0);
    const std::vector<std::string> trace = Trace::EndCapture();
    ASSERT_TRUE(lost) << "state " << game.State();
    EXPECT_EQ(GateHits(trace), (std::vector<std::string>{"Right REMOVE", "Left REMOVE"}));
    EXPECT_TRUE(game.Visible("/FailCanvas/TryAgain"));
    EXPECT_FALSE(game.Visible("/HudCanvas"));
    EXPECT_GE(Units(), 0) << "units never show below zero";

    ASSERT_TRUE(game.Tap("/FailCanvas/TryAgain"));
    ASSERT_TRUE(game.Reloaded());
    EXPECT_EQ(game.State(), "Menu");
    EXPECT_EQ(TextOf(game, "/MenuCanvas/Level"), "Level 2") << "the same level again";
    EXPECT_EQ(Units(), 10) << "from its starting year";
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1);
    fs::remove_all(save);
}

TEST(WholeGame, ResetProgressStartsAgainAtLevelOneWithNoMoneyAndKeepsTheSettings) {
    const fs::path save = test::FreshFolder("em_whole_game_reset");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Play(
        kWinningLine, [&] { return game.State() == "Win"; }, 60.0));
    ASSERT_TRUE(game.Tap("/WinCanvas/Next"));
    ASSERT_TRUE(game.Reloaded());
    ASSERT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1);
    // Progress the player has: some money, a switched-off sound.
    Prefs::SetInt(MoneyManager::kMoneyKey, 1234);

    ASSERT_TRUE(game.Tap("/MenuCanvas/SettingsButton"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Sound"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/ResetProgress"));
    EXPECT_TRUE(game.Visible("/Settings/SettingsCanvas/Confirm")) << "asked before anything goes";
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Confirm/No"));
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1) << "keeping the progress keeps it";
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/ResetProgress"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Confirm/Yes"));
    ASSERT_TRUE(game.Reloaded());
    EXPECT_EQ(TextOf(game, "/MenuCanvas/Level"), "Level 1");
    EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("Money")->Value(), 0);
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 0) << "stored again by the first level's load";
    EXPECT_EQ(MoneyManager::StoredMoney(), 0);
    EXPECT_FALSE(GameSettings::SoundOn()) << "the settings are the player's, not progress";
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
