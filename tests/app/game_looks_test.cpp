// What the player is shown at the moments that matter, in the shipped game run headless: a
// gate pair once taken, a mining gate met with too few units, the fail and win screens.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/end_screens.h"
#include "app/upgrade_effect_text.h"
#include "common/game_driver.h"
#include "common/level_lines.h"
#include "common/save_folder.h"
#include "economy/item_data.h"
#include "economy/unit_conversion.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/game_object.h"
#include "platform/core/trace.h"
#include "platform/render/renderers.h"
#include "platform/ui/text.h"
#include "player/player.h"
#include "track/ending_gain_manager.h"
#include "track/evolution_unit_tag.h"
#include "track/mining_gate.h"
#include "ui/data_text.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Kind = PointerEvent::Kind;
using test::kLosingLine;
using test::kWinningLine;
using test::Script;
using test::StartAt;

// Level 1 with only the small gates: 20 years at its mining gate, which wants 30 and takes
// more than 20 when failed.
const Script kShortLine = {
    {0.0, Kind::Down, 0.5f},  {0.2, Kind::Move, 0.61f}, {3.5, Kind::Move, 0.40f},
    {6.8, Kind::Move, 0.50f}, {10.0, Kind::Up, 0.50f},
};

// The names of the sounds played, in order.
std::vector<std::string> Sounds(const std::vector<std::string>& trace) {
    // Each captured trace line is parsed as one JSON object. Lines whose event is not "sound", or
    // that have no event at all, are skipped through the empty default. A sound line must carry a
    // string "name", as it is read with no fallback. Repeats stay in the list.
    std::vector<std::string> names;
    for (const std::string& line : trace) {
        const auto j = nlohmann::json::parse(line);
        if (j.value("event", "") == "sound") names.push_back(j["name"].get<std::string>());
    }
    return names;
}

// Reads the opacity of a gate's pane from the sprite on its "Square" child. A missing object or
// sprite gives -1, which lies below any drawn opacity, so a check that a pane is still visible
// also fails when the path no longer resolves.
float PaneAlpha(test::GameDriver& game, const std::string& gate) {
    GameObject* o = game.Find(gate + "/Square");
    SpriteRenderer* s = o ? o->GetComponent<SpriteRenderer>() : nullptr;
    return s ? s->color.a : -1.0f;
}

TEST(GameLooks, ATakenGatePairHidesBothLabelsAndFadesBothPanes) {
    const fs::path save = test::FreshFolder("em_game_looks_gates");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    const std::string first = "/Levels/Level1/Gates1", second = "/Levels/Level1/Gates2";
    ASSERT_TRUE(game.Visible(first + "/Left/Top"));
    // Pins the starting state: without a pane that is clearly drawn before the run, the later
    // check for a faded one would prove nothing.
    ASSERT_GT(PaneAlpha(game, first + "/Right"), 0.3f);

    // Held to the left until the runner is into the first pair's left gate.
    ASSERT_TRUE(game.Play(
        {{0.0, Kind::Down, 0.5f}, {0.2, Kind::Move, 0.40f}},
        [&] { return !game.Visible(first + "/Left/Top"); }, 6.0))
        << "the left gate of the first pair is taken";
    // Checked right where the play stopped, before more frames run: the left label going is what
    // ended the play, so the right one must be gone by the same moment. The panes get time to fade
    // first.
    EXPECT_FALSE(game.Visible(first + "/Right/Top")) << "the pair's other label goes too";
    game.Frames(30);  // half a second
    for (const char* side : {"/Left", "/Right"})
        EXPECT_LT(PaneAlpha(game, first + side), 0.01f) << side << " pane faded out";
    // The effect has to stay within the pair that was taken. Hiding or fading by a wider search
    // than the gate's own pair would fail here.
    EXPECT_TRUE(game.Visible(second + "/Left/Top")) << "the next pair still shows its values";
    EXPECT_GT(PaneAlpha(game, second + "/Left"), 0.3f);
    fs::remove_all(save);
}

TEST(GameLooks, AMiningGateMetWithTooFewYearsWarnsExplodesAndNamesItselfOnTheFailScreen) {
    const fs::path save = test::FreshFolder("em_game_looks_short");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    MiningGate* gate = game.Find("/Levels/Level1/Mine1")->GetComponent<MiningGate>();
    ASSERT_NE(gate, nullptr);
    EvolutionUnitTag* tag = game.Find("/Player/Tag")->GetComponent<EvolutionUnitTag>();
    ASSERT_NE(tag, nullptr);

    // Latched over the run because both warnings must be seen on together in at least one frame,
    // yet the tag's must be off again by the time the level is lost.
    bool warned = false;
    Trace::BeginCapture();
    const bool lost = game.Play(
        kShortLine,
        [&] {
            warned = warned || (tag->Warning() && gate->Warning());
            return game.State() == "Fail";
        },
        30.0);
    // The capture is closed before the assertion on the result, since a failed ASSERT leaves the
    // test at once and would leave the capture running.
    const std::vector<std::string> sounds = Sounds(Trace::EndCapture());
    ASSERT_TRUE(lost) << "the failed gate takes the last years; state " << game.State();
    EXPECT_TRUE(warned) << "the tag warned while the gate was ahead";
    EXPECT_FALSE(tag->Warning()) << "and stopped at the gate";
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "explosion"), sounds.end());
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "block_break"), sounds.end())
        << "the burst of a failed gate is not the mining break";
    EXPECT_EQ(game.TextAt("/FailCanvas/Title"), "Not enough to mine");
    // The expected text is built from the recorded failure and the gate's own requirement, so
    // retuning the level does not break it. Arriving with 20 years at a gate that wants 30 must
    // read "20 of 30 years".
    EXPECT_EQ(game.TextAt("/FailCanvas/Reason"), std::to_string(MiningGate::LastFailure().units) +
                                                     " of " + std::to_string(gate->TrueVal()) +
                                                     " years");
    EXPECT_TRUE(game.Visible("/FailCanvas/TryAgain"));
    fs::remove_all(save);
}

TEST(GameLooks, YearsRunOutAtARemovingGateSayOutOfYearsNotAMiningGate) {
    const fs::path save = test::FreshFolder("em_game_looks_out");
    StartAt(save, 1);
    {
        // The inner block destroys the game before its save folder is removed.
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        ASSERT_TRUE(game.Play(
            kLosingLine, [&] { return game.State() == "Fail"; }, 30.0));
        EXPECT_EQ(game.TextAt("/FailCanvas/Title"), "Out of years!");
        // Only the title is fixed word for word here; the reason may be reworded but must not be
        // empty.
        EXPECT_NE(game.TextAt("/FailCanvas/Reason"), "");
    }
    fs::remove_all(save);
}

TEST(GameLooks, TheWinScreenCountsGemsAndShaftUpToTheTotalTheLevelStores) {
    const fs::path save = test::FreshFolder("em_game_looks_win");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(test::WinLevelOne(game));
    const WinBreakdown* win = game.Find("/Ending")->GetComponent<WinBreakdown>();
    const EndingGainManager* gain = game.Find("/Ending")->GetComponent<EndingGainManager>();
    ASSERT_TRUE(win && gain);
    EXPECT_EQ(win->Total(), gain->GainAmount());
    EXPECT_EQ(win->Gems() + win->Shaft(), win->Total());
    EXPECT_GT(win->Gems(), 0) << "the mining gate's gems";
    EXPECT_GT(win->Shaft(), 0) << "the shaft's steps";
    // Has to be read before more frames run, while the count is still short of its end.
    EXPECT_NE(game.TextAt("/WinCanvas/Gain"), "+" + std::to_string(win->Total()) + "$")
        << "the total starts low and counts up";
    // What a player reads while the card counts: the total is the sum of the rows above it
    // (never a "+0$" under rows counting up).
    auto shown = [&](const char* path) {
        return game.Find(path)->GetComponent<IntDataText>()->GetCurrentValue();
    };
    // Mismatches are counted instead of asserted in the callback, so the run goes on to the end of
    // the count and one figure reports how many frames were off. The limit of 240 frames is four
    // seconds.
    int offFrames = 0;
    ASSERT_TRUE(game.FramesUntil(
        [&] {
            const int rows = shown("/WinCanvas/Gems/Value") + shown("/WinCanvas/Shaft/Value");
            if (shown("/WinCanvas/Gain") != rows) ++offFrames;
            return win->Done();
        },
        240));
    EXPECT_EQ(offFrames, 0);
    // Once the count is done the labels must show plain digits. A payout large enough to be
    // shortened, as 1234 becomes "1.2K" on the money counter, would not match these strings.
    EXPECT_EQ(game.TextAt("/WinCanvas/Gems/Value"), "+" + std::to_string(win->Gems()) + "$");
    EXPECT_EQ(game.TextAt("/WinCanvas/Shaft/Value"), "+" + std::to_string(win->Shaft()) + "$");
    EXPECT_EQ(game.TextAt("/WinCanvas/Gain"), "+" + std::to_string(win->Total()) + "$");
    fs::remove_all(save);
}

// The counter shows the stored money as the game opens, then counts to each amount that lands
// (gems, the shaft's steps) and stands on the exact figure once nothing more lands.
TEST(GameLooks, TheMoneyCounterShowsTheStoredMoneyAtOnceAndCountsWhatLands) {
    const fs::path save = test::SaveAt("em_game_looks_counter", 0, 1234);
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        std::vector<std::string> shown;  // the menu's counter after each frame from the first
        bool framed = false;             // FramesUntil asks once before any frame has run
        ASSERT_TRUE(game.FramesUntil(
            [&] {
                if (framed) shown.push_back(game.TextAt("/MenuCanvas/MoneyCounter/Value"));
                framed = true;
                return game.Find("/Flow") && !game.Visible("/Transition/Cover") &&
                       game.State() != "none";
            },
            120));
        ASSERT_FALSE(shown.empty());
        // All recorded texts must be the stored 1234 in its short form; a single frame showing
        // another amount makes the count smaller than the list.
        EXPECT_EQ(std::count(shown.begin(), shown.end(), "1.2K"), std::ssize(shown))
            << "the stored money from the first frame, no count from 0: " << shown.front();
        auto* money = AssetRegistry::Find<ItemData>("Money");
        ASSERT_NE(money, nullptr);
        const std::string hud = "/HudCanvas/MoneyCounter/Value";
        bool counting = false;
        ASSERT_TRUE(game.Play(
            kWinningLine,
            [&] {
                // The target is read anew each frame because it moves as money lands. Both sides
                // are compared as shortened text, so a gap too small to change that text does not
                // register as counting.
                const std::string landed = UnitConversion::ConvertNumber(money->VisualValue());
                counting = counting || game.TextAt(hud) != landed;
                return game.State() == "Win";
            },
            60.0));
        EXPECT_TRUE(counting) << "the counter counted towards an amount at least once";
        // Three seconds without further input, so that a count still under way at the win can
        // finish before the exact comparison.
        game.Frames(180);
        EXPECT_EQ(game.TextAt(hud), UnitConversion::ConvertNumber(money->VisualValue()));
    }
    fs::remove_all(save);
}

TEST(GameLooks, FailReasonTexts) {
    struct Case {
        int units, required;
        const char* title;
        const char* reason;
    };
    // One year short is still a failure at the gate, and a count below zero is shown as 0: -4 of
    // 30 reads "0 of 30 years".
    for (const Case& c : {Case{29, 30, "Not enough to mine", "29 of 30 years"},
                          Case{-4, 30, "Not enough to mine", "0 of 30 years"}}) {
        const auto [title, reason] = FailReason::Texts(c.units, c.required);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(reason, c.reason);
    }
    // A required amount of -1 selects the other title, for a run that ended without a mining
    // gate's demand.
    EXPECT_EQ(FailReason::Texts(0, -1).first, "Out of years!");
}

TEST(GameLooks, UpgradeButtonsSayWhatOneMoreLevelDoesFromTheUpgradesOwnFigures) {
    const fs::path save = test::FreshFolder("em_game_looks_upgrades");
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        // These three strings pin the shipped content as a fresh save shows it, so a change to an
        // upgrade's step or wording has to be made here too.
        EXPECT_EQ(game.TextAt("/MenuCanvas/Upgrades/StartUnits/Effect"), "+5 starting years");
        EXPECT_EQ(game.TextAt("/MenuCanvas/Upgrades/GemValue/Effect"), "+25% gem pay");
        EXPECT_EQ(game.TextAt("/MenuCanvas/Upgrades/ShaftCost/Effect"), "+15% shaft pay");
    }
    fs::remove_all(save);
    struct Case {
        const char* format;
        float perLevel;
        const char* shown;
    };
    // Every "{0}" is replaced by the figure as a whole number: 2.6 gives "3 and 3". Text without
    // the placeholder, another index such as "{1}" and an unclosed "{0" pass through unchanged,
    // and a figure that is not a number shows as 0.
    for (const Case& c :
         {Case{"+{0}% gem pay", 25.0f, "+25% gem pay"}, Case{"{0} and {0}", 2.6f, "3 and 3"},
          Case{"no figure", 5.0f, "no figure"}, Case{"{1} {0", 5.0f, "{1} {0"},
          Case{"+{0}", std::nanf(""), "+0"}})
        EXPECT_EQ(UpgradeEffectText::Describe(c.format, c.perLevel), c.shown) << c.format;
}

}  // namespace
}  // namespace em
