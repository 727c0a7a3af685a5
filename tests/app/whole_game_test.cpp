// The whole game, headless, as a player plays it: level 1 run to the end with a scripted
// finger, the win stored, a relaunch continuing at level 2; steering into the removing gates
// loses the level. The runner on the way: running, swinging at blocks, knocked about, dancing
// on the win and falling on the loss.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/game_screens.h"
#include "common/game_driver.h"
#include "common/level_lines.h"
#include "common/save_folder.h"
#include "economy/money_manager.h"
#include "foundations/typed_data.h"
#include "platform/anim/animator.h"
#include "platform/content/data_asset.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_assets.h"
#include "platform/ui/text.h"
#include "player/player.h"
#include "player/ragdoll.h"
#include "track/mining_gate.h"
#include "track/obstacle.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using test::kLosingLine;
using test::kWinningLine;
using test::Script;
using test::StartAt;

// "Left ADD" for each gate the runner went through, in order.
std::vector<std::string> GateHits(const std::vector<std::string>& trace) {
    // An empty trace, or one without gate hits, gives an empty list, so callers check the size
    // before relying on entries.
    std::vector<std::string> hits;
    for (const std::string& line : trace) {
        // Parsed without the no-throw option, so a line that is not JSON throws and fails the test
        // instead of being passed over.
        const auto j = nlohmann::json::parse(line);
        // The default "" lets lines without an event be skipped. A gate_hit line must carry both
        // gate and action, because those two reads have no fallback.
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
        // A linear search instead of a set keeps the order of first plays: gem, win, gem comes
        // back as gem, win.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

int Units() {
    // Looked up afresh on each call and dereferenced at once, so the game's content must be loaded
    // before this is called.
    return AssetRegistry::Find<IntScriptableData>("PlayerUnits")->Value();
}

// Plays two games in turn over one save folder. What the second shows is compared with what the
// first showed and stored.
TEST(WholeGame, WinningLevelOneStoresTheNextLevelAndARelaunchContinuesThere) {
    const fs::path save = test::FreshFolder("em_whole_game_win");
    // Declared outside both blocks so that the first game's sum outlives it and can be compared
    // after the relaunch.
    int moneyShown = 0;
    {
        // The block ends this game before the second one is built over the same folder.
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        ASSERT_EQ(game.State(), "Menu");
        EXPECT_EQ(game.TextAt("/MenuCanvas/Level"), "Level 1");

        std::vector<std::string> trace;
        ASSERT_TRUE(test::WinLevelOne(game, &trace))
            << "the run reaches the end of the track; state " << game.State();
        std::vector<std::string> hits = GateHits(trace);
        // Checked before the resize, which would pad a shorter list with empty strings. Gates
        // after the third are cut off and do not matter here.
        ASSERT_GE(hits.size(), 3u);
        hits.resize(3);
        EXPECT_EQ(hits, (std::vector<std::string>{"Left ADD", "Right ADD", "Left ADD"}))
            << "one gate of each of the first pairs, the big one";
        EXPECT_GT(AssetRegistry::Find<IntScriptableData>("Money")->Value(), 0)
            << "the mining gate's gems and the shaft paid";
        // Both sides are read at the same moment, and the label must be the plain number, with no
        // sign or abbreviation.
        EXPECT_EQ(game.TextAt("/HudCanvas/Calendar/Value"), std::to_string(Units()))
            << "the calendar shows the year reached";
        EXPECT_TRUE(game.Visible("/WinCanvas/Next"));

        ASSERT_TRUE(game.Tap("/WinCanvas/Next"));
        // The label can change while the cover is still up, so Ready() follows this wait before
        // the state is read.
        EXPECT_TRUE(
            game.FramesUntil([&] { return game.TextAt("/MenuCanvas/Level") == "Level 2"; }, 120))
            << "the next level, behind the cover";
        ASSERT_TRUE(game.Ready());
        EXPECT_EQ(game.State(), "Menu");
        // The stored id counts from 0, so 1 is the level shown as "Level 2". The default of -1
        // keeps a missing key from looking like a stored level.
        EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 1) << "the next level is stored";
        moneyShown = AssetRegistry::Find<IntScriptableData>("Money")->Value();
        EXPECT_GT(moneyShown, 0);
        EXPECT_EQ(MoneyManager::StoredMoney(), moneyShown) << "the level's earnings are stored";
    }
    {
        test::GameDriver game(save);  // a relaunch over the same save folder
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        EXPECT_EQ(game.TextAt("/MenuCanvas/Level"), "Level 2");
        // This asset counts from 0 like the stored id, hence 1 beside the "Level 2" label.
        EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("LevelNumber")->Value(), 1);
        EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("Money")->Value(), moneyShown);
    }
    // A failed ASSERT leaves the test before this line and the folder stays on disk; a failed
    // EXPECT still gets here.
    fs::remove_all(save);
}

TEST(WholeGame, AWonLevelOneSoundsEachOfItsEventsInTheOrderTheyHappen) {
    const fs::path save = test::FreshFolder("em_whole_game_sounds");
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        std::vector<std::string> trace;
        ASSERT_TRUE(test::WinLevelOne(game, &trace)) << "state " << game.State();
        const std::vector<std::string> first = FirstSounds(trace);
        // The adding gates, the tool's hits on the mining gate's group, the first gems (let
        // go by the early hits) reaching the counter before the last hit breaks the group,
        // then the win: no event of the run is silent. The game bursts no coins, so the
        // coin's sound is not among them.
        const std::vector<std::string> expected = {"gate_good", "mine_hit", "gem", "block_break",
                                                   "win"};
        // Keeps just the expected names, in played order. Other sounds in between do no harm, but
        // a missing one or a swap does: gate_good, gem, mine_hit would stay in that order and fail
        // the comparison.
        std::vector<std::string> seen;
        for (const std::string& name : first)
            if (std::find(expected.begin(), expected.end(), name) != expected.end())
                seen.push_back(name);
        EXPECT_EQ(seen, expected) << "first plays: " << ::testing::PrintToString(first);
        // Searched for in the full list, since the filter above has already dropped gate_bad from
        // seen.
        EXPECT_EQ(std::find(first.begin(), first.end(), "gate_bad"), first.end())
            << "the winning line takes no removing gate";
    }
    // The game was destroyed at the end of the block, before its save folder is removed.
    fs::remove_all(save);
}

TEST(WholeGame, SteeringIntoTheRemovingGatesLosesAndTryAgainReplaysTheLevel) {
    const fs::path save = test::FreshFolder("em_whole_game_lose");
    // Counted from 0, so this is the level the menu calls "Level 2". It has to be set before the
    // game is built over the folder.
    StartAt(save, 1);
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    Trace::BeginCapture();
    // The result is kept instead of asserted here, so that the capture is ended even when the run
    // does not lose. An ASSERT at this point would return with the capture still open.
    const bool lost = game.Play(
        kLosingLine, [&] { return game.State() == "Fail"; }, 40.0);
    const std::vector<std::string> trace = Trace::EndCapture();
    ASSERT_TRUE(lost) << "state " << game.State();
    // The whole list is compared, not its first entries: one more gate, or an adding gate on the
    // way, fails the test.
    EXPECT_EQ(GateHits(trace), (std::vector<std::string>{"Right REMOVE", "Left REMOVE"}));
    EXPECT_TRUE(game.Visible("/FailCanvas/TryAgain"));
    EXPECT_FALSE(game.Visible("/HudCanvas"));
    EXPECT_GE(Units(), 0) << "units never show below zero";

    ASSERT_TRUE(game.Tap("/FailCanvas/TryAgain"));
    // The reload has to be over before the checks below, which are about the new run and not the
    // lost one.
    ASSERT_TRUE(game.Reloaded());
    EXPECT_EQ(game.State(), "Menu");
    EXPECT_EQ(game.TextAt("/MenuCanvas/Level"), "Level 2") << "the same level again";
    EXPECT_EQ(Units(), 10) << "from its starting year";
    // A loss leaves the stored id where StartAt put it; a win would have moved it on.
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1);
    fs::remove_all(save);
}

// Gives null when the visual is not in the scene.
Animator* RunnerAnimator(test::GameDriver& game) {
    GameObject* visual = game.Find("/Player/Visual");
    return visual ? visual->GetComponent<Animator>() : nullptr;
}

// The shown tool: the one active child of the runner's right hand.
int ToolsInHand(test::GameDriver& game) {
    GameObject* hand = game.Find("/Player/Visual/Body/ArmR/Hand");
    // -1 tells a missing hand apart from an empty one, which counts 0; either fails a check for
    // one tool.
    if (!hand) return -1;
    int shown = 0;
    // Counts on past the first active child, so two tools shown at once give 2 and are noticed.
    for (Transform* child : hand->GetTransform().Children())
        if (child->GetGameObject().ActiveSelf()) ++shown;
    return shown;
}

// Samples the game and the runner while the winning line is played, then checks the samples in two
// ways: the main moves come in order, and swings begin only in the states that have blocks.
TEST(WholeGame, TheRunnerRunsSwingsItsToolAtTheMiningGateAndDancesOnTheWin) {
    const fs::path save = test::FreshFolder("em_whole_game_runner");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    Animator* runner = RunnerAnimator(game);
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(ToolsInHand(game), 1) << "the starting year's tool, in the hand";
    const Player* player = Player::Instance();
    ASSERT_NE(player, nullptr);
    // The pointer is checked first because the next line reads the colour through it.
    ASSERT_NE(player->skinMat, nullptr) << "the skin booths' colour reaches every body part";
    EXPECT_EQ(player->skinMat->GetColor("_BaseColor"), player->baseSkinColor);

    // "game state: runner state" each time either changes, and the game state each time a
    // swing begins.
    std::vector<std::string> seen, swingsBegin;
    // Meant to be called again and again from the waits below. Repeats in a row collapse into one
    // entry, so seen grows with changes and not with frames.
    auto note = [&] {
        const std::string move(runner->CurrentStateName());
        const std::string now = game.State() + ": " + move;
        // Must run before seen is extended, because it asks whether the previous entry was already
        // a swing. Going from "Mining: Swing" to "EndOfLevel: Swing" adds to seen but is no new
        // beginning. With the order reversed, no swing would ever count as beginning.
        if (move == "Swing" && (seen.empty() || seen.back().find(": Swing") == std::string::npos))
            swingsBegin.push_back(game.State());
        if (seen.empty() || seen.back() != now) seen.push_back(now);
    };
    // The comma runs note() for its effect and then yields true, so this predicate does not hold
    // out for a win; the wait below does.
    ASSERT_TRUE(game.Play(
        kWinningLine, [&] { return note(), true; }, 60.0));
    // Sampling goes on here, and note() comes before the test, so the final "Win: Dance" is
    // already in seen when the wait ends.
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            note();
            return game.State() == "Win" && runner->CurrentStateName() == "Dance";
        },
        60 * 60));
    // The runner's moves in the order a player sees them (others, like idling while the
    // gems fly, come in between).
    const std::vector<std::string> moves = {"InGame: Run", "Mining: Swing", "EndOfLevel: Swing",
                                            "Win: Dance"};
    // Index of the move still awaited. For "InGame: Run", "Mining: Idle", "Mining: Swing" it goes
    // 1, 1, 2. The bound check keeps it from reading past the list once the fourth move is found,
    // and it reaches 4 only if they came in this order.
    size_t next = 0;
    for (const std::string& s : seen)
        if (next < moves.size() && s == moves[next]) ++next;
    EXPECT_EQ(next, moves.size()) << ::testing::PrintToString(seen);
    for (const std::string& state : swingsBegin)
        EXPECT_TRUE(state == "Mining" || state == "EndOfLevel") << "a swing at no block: " << state;
    EXPECT_EQ(ToolsInHand(game), 1);
    fs::remove_all(save);
}

// Raises the two events directly instead of steering into anything, so the outcome does not depend
// on a scripted line.
TEST(WholeGame, AnObstacleAndAFailedMiningGateKnockTheRunnerAbout) {
    const fs::path save = test::FreshFolder("em_whole_game_hit");
    StartAt(save, 2);  // level 3 has obstacles
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    // Leaves the menu first, so that the hits arrive during a run.
    ASSERT_TRUE(game.Tap("/MenuCanvas/StartArea"));
    Animator* runner = RunnerAnimator(game);
    ASSERT_NE(runner, nullptr);
    std::vector<Obstacle*> obstacles;
    game.ActiveScene().FindObjectsOfType(obstacles);
    // Guards the front() call in the first case, which an empty list would make undefined.
    ASSERT_FALSE(obstacles.empty());
    // std::function lets one array hold both lambdas, the one that captures and the one that does
    // not.
    const struct {
        const char* what;
        std::function<void()> hit;
    } cases[] = {
        {"an obstacle", [&] { obstacles.front()->onHit.Invoke(); }},
        {"a failed mining gate", [] { MiningGate::failedGate().Raise(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The runner must be out of the state beforehand, or the second case could pass on what
        // the first left behind.
        ASSERT_NE(runner->CurrentStateName(), "Hit");
        c.hit();
        // One frame for the event to reach the animator before its state is read.
        game.Frames(1);
        EXPECT_EQ(runner->CurrentStateName(), "Hit");
        EXPECT_TRUE(game.FramesUntil([&] { return runner->CurrentStateName() != "Hit"; }, 60))
            << "and back on its feet";
    }
    fs::remove_all(save);
}

TEST(WholeGame, ALossDropsTheRunnerAsARagdollOntoTheGroundWhereItLies) {
    const fs::path save = test::FreshFolder("em_whole_game_fall");
    StartAt(save, 1);
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    auto* ragdoll = game.Find("/Player/Visual")->GetComponent<Utils::Ragdoll>();
    ASSERT_NE(ragdoll, nullptr);
    EXPECT_FALSE(ragdoll->IsEnabled()) << "animated while it runs";
    // The line without its last lift, so that the loss is seen the frame it happens.
    const Script untilTheLoss(kLosingLine.begin(), kLosingLine.end() - 1);
    // Stops at the loss, so the heights and units below are taken before the fall has got far.
    ASSERT_TRUE(game.Play(
        untilTheLoss, [&] { return game.State() == "Fail"; }, 40.0));
    EXPECT_TRUE(ragdoll->IsEnabled());
    // The animator gives way while the ragdoll is on; otherwise both would be posing the same
    // body.
    EXPECT_FALSE(RunnerAnimator(game)->Enabled());
    // A reference, so a later Position() gives the height at that time, while standing below is a
    // copy that stays as it was.
    const Transform& body = game.Find("/Player/Visual/Body")->GetTransform();
    const float groundY = game.Find("/Player")->GetTransform().Position().y;
    const float standing = body.Position().y;
    const int units = Units();

    // Time for the body to drop and come to rest before it is measured again.
    game.Frames(120);
    const float lying = body.Position().y;
    // With the ground at 0 and the body starting at 1.0, say, it must end below 0.6 and above 0.
    EXPECT_LT(lying, standing - 0.4f) << "it falls";
    EXPECT_GT(lying, groundY) << "onto the ground, not through it";
    // The absolute value catches a body still bouncing up as well as one still falling.
    EXPECT_LT(std::abs(game.Find("/Player/Visual/Body")->GetComponent<Rigidbody>()->Velocity().y),
              0.5f)
        << "and lies there";
    EXPECT_EQ(Units(), units) << "a fallen runner in a gate's volume takes nothing from it";
    EXPECT_EQ(ToolsInHand(game), 1) << "still holding its tool";

    // Try again: the reloaded runner stands, and its limbs still pass through the level.
    ASSERT_TRUE(game.Tap("/FailCanvas/TryAgain"));
    ASSERT_TRUE(game.Reloaded());
    // Looked up again, because the earlier pointer belongs to the runner from before the reload.
    auto* again = game.Find("/Player/Visual")->GetComponent<Utils::Ragdoll>();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->IsEnabled());
    EXPECT_FALSE(game.Visible("/Player/Floor"));
    // Asked of the physics world itself, since whether two layers collide is kept there and not on
    // the new ragdoll.
    EXPECT_FALSE(Physics::System().World().LayersCollide(again->layer, 0));
    fs::remove_all(save);
}

TEST(WholeGame, ResetProgressStartsAgainAtLevelOneWithNoMoneyAndKeepsTheSettings) {
    const fs::path save = test::FreshFolder("em_whole_game_reset");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(test::WinLevelOne(game));
    ASSERT_TRUE(game.Tap("/WinCanvas/Next"));
    ASSERT_TRUE(game.Reloaded());
    // The reset proves something only if there is progress to lose: were the id 0 already, the
    // check for 0 at the end would pass without it.
    ASSERT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1);
    // Progress the player has: some money, a switched-off sound.
    Prefs::SetInt(MoneyManager::kMoneyKey, 1234);

    ASSERT_TRUE(game.Tap("/MenuCanvas/SettingsButton"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Sound"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/ResetProgress"));
    EXPECT_TRUE(game.Visible("/Settings/SettingsCanvas/Confirm")) << "asked before anything goes";
    // The refusal is tried first, because accepting reloads the game and would leave no progress
    // to keep.
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Confirm/No"));
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", 0), 1) << "keeping the progress keeps it";
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/ResetProgress"));
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Confirm/Yes"));
    ASSERT_TRUE(game.Reloaded());
    EXPECT_EQ(game.TextAt("/MenuCanvas/Level"), "Level 1");
    // The value in memory and the stored one are checked separately, as the 1234 above was written
    // to the store alone.
    EXPECT_EQ(AssetRegistry::Find<IntScriptableData>("Money")->Value(), 0);
    // With -1 as the default, a 0 here must have been written; a key that was merely erased would
    // read -1.
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 0) << "stored again by the first level's load";
    EXPECT_EQ(MoneyManager::StoredMoney(), 0);
    EXPECT_FALSE(GameSettings::SoundOn()) << "the settings are the player's, not progress";
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
