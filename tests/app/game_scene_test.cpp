// The shipped game scene as a player meets it: the menu, a run started by a touch, the win
// and fail screens and their buttons, the settings kept across launches, the pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/game_screens.h"
#include "common/game_driver.h"
#include "flow/game_controller.h"
#include "platform/core/prefs.h"
#include "platform/core/time.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"
#include "player/evolution_unit_manager.h"
#include "track/evolution_unit_tag.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// The list is read from the content folder of the source tree, and no game is started for it. The
// check for an empty list has to be fatal and come first, because front() on an empty container is
// undefined.
TEST(GameScene, IsTheFirstSceneOfTheBuildList) {
    const auto names = app::ListSceneNames(fs::path(EM_SOURCE_DIR) / "content");
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "Game") << "scripts/play and a plain launch open the game";
}

// One driver plays all three outcomes in a row, so the scene that each button reloads is the one
// the next case starts from. A reload that did not end on the menu fails the first check of the
// following round.
TEST(GameScene, ATouchOnTheMenuStartsTheRunAndEachOutcomeShowsItsScreen) {
    struct Case {
        const char* outcome;
        // A plain function pointer, so the lambdas in the table cannot capture anything. They are
        // handed the controller when they are called, which suits a scene that is loaded anew
        // between cases.
        void (*end)(GameController&);
        const char* state;
        const char* screen;
        const char* button;
    };
    // The win needs two calls in order, StartEOl and then Win, joined by the comma operator. The
    // two losses differ only in whether mining is switched on first; both must end in the same
    // state, on the same screen.
    const Case cases[] = {
        {"won", [](GameController& g) { g.StartEOl(), g.Win(); }, "Win", "/WinCanvas",
         "/WinCanvas/Next"},
        {"lost while running", [](GameController& g) { g.Lose(); }, "Fail", "/FailCanvas",
         "/FailCanvas/TryAgain"},
        {"lost while mining", [](GameController& g) { g.SetMining(true), g.Lose(); }, "Fail",
         "/FailCanvas", "/FailCanvas/TryAgain"},
    };
    const fs::path save = test::FreshFolder("em_game_scene_flow");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        ASSERT_EQ(game.State(), "Menu");
        EXPECT_TRUE(game.Visible("/MenuCanvas"));
        EXPECT_FALSE(game.Visible("/HudCanvas"));
        EXPECT_EQ(game.TextAt("/MenuCanvas/Title"), "Epoch Miner");

        ASSERT_TRUE(game.Tap("/MenuCanvas/StartArea"));
        EXPECT_EQ(game.State(), "InGame");
        EXPECT_TRUE(game.Gone("/MenuCanvas"));
        EXPECT_TRUE(game.Visible("/HudCanvas"));

        // The outcome is forced through the controller instead of being played out. The instance
        // is looked up again in each round, since a pointer kept from the last round would belong
        // to the scene before the reload.
        c.end(*GameController::Instance());
        game.Frames(1);
        EXPECT_EQ(game.State(), c.state);
        EXPECT_TRUE(game.Visible(c.screen));
        EXPECT_TRUE(game.Gone("/HudCanvas"));

        ASSERT_TRUE(game.Tap(c.button));
        // Behind the cover the scene is loaded afresh, on the menu.
        EXPECT_TRUE(game.FramesUntil([&] { return game.Visible("/Transition/Cover"); }, 5));
        // Both halves of the condition matter: the state alone would also accept a menu that is
        // still hidden behind the cover. The loop ends early once both hold, so 120 frames is a
        // limit and not a fixed wait.
        EXPECT_TRUE(game.FramesUntil(
            [&] { return game.State() == "Menu" && !game.Visible("/Transition/Cover"); }, 120))
            << "back on the menu for the next run, uncovered";
        EXPECT_FALSE(game.Visible(c.screen));
    }
}

TEST(GameScene, SettingsAreKeptAcrossLaunchesAndApplied) {
    const fs::path save = test::FreshFolder("em_game_scene_settings");
    const char* kSound = "/Settings/SettingsCanvas/Sound";
    const char* kHaptics = "/Settings/SettingsCanvas/Haptics";
    const char* kFlashing = "/Settings/SettingsCanvas/Flashing";
    {
        // The inner block ends this driver before the second one is made. What the two launches
        // share is then the save folder and whatever the process holds in static state.
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        EXPECT_TRUE(Haptics::Enabled());
        EXPECT_FLOAT_EQ(GameSettings::FlashStrength(), 1.0f);
        EXPECT_FALSE(game.Visible("/Settings/SettingsCanvas"));
        ASSERT_TRUE(game.Tap("/MenuCanvas/SettingsButton"));
        ASSERT_TRUE(game.Visible("/Settings/SettingsCanvas"));
        EXPECT_EQ(game.TextAt(std::string(kHaptics) + "/Label"), "Haptics: On");

        // One tap flips each switch once. The panel stays open through all three taps, so the
        // labels below can be read without opening it again.
        for (const char* button : {kSound, kHaptics, kFlashing})
            ASSERT_TRUE(game.Tap(button));
        EXPECT_FALSE(Haptics::Enabled());
        EXPECT_FALSE(GameSettings::SoundOn());
        EXPECT_FLOAT_EQ(GameSettings::FlashStrength(), 0.25f) << "a quarter of the strength";
        EXPECT_EQ(game.TextAt(std::string(kSound) + "/Label"), "Sound: Off");
        EXPECT_EQ(game.TextAt(std::string(kFlashing) + "/Label"), "Reduced flashing: On");
        EXPECT_EQ(game.State(), "Menu") << "touches on the settings do not start a run";

        ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Close"));
        EXPECT_TRUE(game.Gone("/Settings/SettingsCanvas"));
    }
    // The haptics switch is static and outlives the driver. Without this line the false left by
    // the first launch would satisfy the check after the relaunch even if nothing had been read
    // from the save folder.
    Haptics::SetEnabled(true);  // as a fresh process would start
    {
        test::GameDriver game(save);  // a relaunch over the same save folder
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        EXPECT_FALSE(Haptics::Enabled()) << "the stored switch is applied at start";
        EXPECT_EQ(game.TextAt(std::string(kHaptics) + "/Label"), "Haptics: Off");
        ASSERT_TRUE(game.Tap("/MenuCanvas/SettingsButton"));
        // The second tap flips the loaded value from off to on, which shows that the switch still
        // works after a relaunch. It also leaves the static haptics state on for tests that run
        // later in the same process.
        ASSERT_TRUE(game.Tap(kHaptics));
        EXPECT_TRUE(Haptics::Enabled());
    }
    fs::remove_all(save);
}

// How far a colour is from white: the calendar's tints start away from it and fade back.
float AwayFromWhite(const Color& c) {
    // The largest shortfall of the three channels counts, and alpha is ignored. White gives 0; the
    // gain colour used below, (0.3, 1, 0.4), gives max(0.7, 0, 0.6) = 0.7.
    return std::max({1.0f - c.r, 1.0f - c.g, 1.0f - c.b});
}

// The same short script is played with the setting off and on, and the second result is compared
// with the first scaled by the reduced strength. The colours therefore come from the running scene
// and are not repeated here.
TEST(GameScene, ReducedFlashingTonesDownTheFlashTheCalendarTintAndTheUnitsTag) {
    // What a gain and a loss of units show at the first frame (the calendar) and once the
    // tag's 0.25 s tint is over, without and with reduced flashing.
    struct Shown {
        float flashAlpha = 0, calendarGain = 0, calendarLoss = 0;
        // tagGain and tagLoss are read from the material after a change; the other three are the
        // tag's own configured colours, from which the expected values are built.
        Color tagGain, tagLoss, neutral, positive, negative;
    };
    // The checks inside are EXPECT and not ASSERT because a fatal assertion expands to a plain
    // return, which does not compile in a lambda that returns a value.
    auto play = [](bool reduced) {
        Shown shown;
        const fs::path save = test::FreshFolder("em_game_scene_reduced_flashing");
        test::GameDriver game(save);
        EXPECT_TRUE(game.Ok() && game.Ready());
        // The setting is switched through the panel while still on the menu, so everything
        // measured afterwards is shown under it.
        if (reduced) {
            EXPECT_TRUE(game.Tap("/MenuCanvas/SettingsButton"));
            EXPECT_TRUE(game.Tap("/Settings/SettingsCanvas/Flashing"));
            EXPECT_TRUE(game.Tap("/Settings/SettingsCanvas/Close"));
        }
        EXPECT_TRUE(game.Tap("/MenuCanvas/StartArea"));
        shown.flashAlpha = game.Find("/FlashCanvas")->GetComponent<CanvasGroup>()->alpha;
        const Text* calendar = game.Find("/HudCanvas/Calendar/Value")->GetComponent<Text>();
        const auto* tag = game.Find("/Player/Tag")->GetComponent<EvolutionUnitTag>();
        const Material& tagLook = tag->meshRenderer->GetMaterial();
        shown.neutral = tag->neutralColor;
        shown.positive = tag->positiveColor;
        shown.negative = tag->negativeColor;
        EvolutionUnitManager* units = EvolutionUnitManager::Instance();
        units->UpdateEvolutionUnit(5, Color{0.3f, 1, 0.4f, 0.5f});
        game.Frames(1);
        shown.calendarGain = AwayFromWhite(calendar->color);
        // Thirty frames are half a second at 60 frames a second, twice the tag's 0.25 s, so the
        // tag has settled when its colour is read. The calendar is read earlier, after one frame,
        // because its tint fades back to white.
        game.Frames(30);
        shown.tagGain = tagLook.GetColor("_BaseColor");
        units->UpdateEvolutionUnit(-2, Color{1, 0.3f, 0.3f, 0.5f});
        game.Frames(1);
        shown.calendarLoss = AwayFromWhite(calendar->color);
        game.Frames(30);
        shown.tagLoss = tagLook.GetColor("_BaseColor");
        fs::remove_all(save);
        return shown;
    };
    // Declarators are initialised from left to right, so the full run is over before the run that
    // turns the setting on begins.
    const Shown full = play(false), reduced = play(true);
    const float k = GameSettings::kReducedFlashStrength;
    EXPECT_FLOAT_EQ(full.flashAlpha, 1.0f);
    EXPECT_FLOAT_EQ(reduced.flashAlpha, k);
    // Both colours passed to the manager are 0.7 away from white, so a bound of 0.5 leaves room
    // for the fade of the first frame.
    EXPECT_GT(full.calendarGain, 0.5f) << "a plain tint when the setting is off";
    EXPECT_GT(full.calendarLoss, 0.5f);
    EXPECT_NEAR(reduced.calendarGain, k * full.calendarGain, 0.02f);
    EXPECT_NEAR(reduced.calendarLoss, k * full.calendarLoss, 0.02f);
    // A straight blend: share 0 gives from and share 1 gives to. A channel going from 1 to 0.2
    // with a share of 0.25 ends at 1 - 0.8 * 0.25 = 0.8.
    auto toward = [](const Color& from, const Color& to, float share) {
        return Color{from.r + (to.r - from.r) * share, from.g + (to.g - from.g) * share,
                     from.b + (to.b - from.b) * share, from.a + (to.a - from.a) * share};
    };
    const struct {
        const char* what;
        Color shown, expected;
    } tags[] = {
        {"full gain", full.tagGain, full.positive},
        {"full loss", full.tagLoss, full.negative},
        {"reduced gain", reduced.tagGain, toward(full.neutral, full.positive, k)},
        {"reduced loss", reduced.tagLoss, toward(full.neutral, full.negative, k)},
    };
    for (const auto& t : tags) {
        SCOPED_TRACE(t.what);
        // Only red, green and blue are compared; the blended alpha is left unchecked.
        EXPECT_NEAR(t.shown.r, t.expected.r, 1e-3f);
        EXPECT_NEAR(t.shown.g, t.expected.g, 1e-3f);
        EXPECT_NEAR(t.shown.b, t.expected.b, 1e-3f);
    }
}

TEST(GameScene, ThePauseStopsTimeUntilResumedAndQuitGoesBackToTheMenu) {
    const fs::path save = test::FreshFolder("em_game_scene_pause");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    ASSERT_TRUE(game.Ready());
    ASSERT_TRUE(game.Tap("/MenuCanvas/StartArea"));
    ASSERT_EQ(game.State(), "InGame");

    // The pause button, then Resume.
    ASSERT_TRUE(game.Tap("/HudCanvas/PauseButton"));
    EXPECT_TRUE(game.Visible("/Pause/PauseCanvas"));
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    const double frozen = Time::Now();
    game.Frames(10);
    // Exact equality is intended: with a time scale of 0 nothing may be added to the clock, not
    // even a rounding error.
    EXPECT_EQ(Time::Now(), frozen) << "game time stands still while paused";
    ASSERT_TRUE(game.Tap("/Pause/PauseCanvas/Resume"));
    EXPECT_TRUE(game.Gone("/Pause/PauseCanvas"));
    EXPECT_EQ(Time::TimeScale(), 1.0f);

    // What Escape and a lost focus call; Settings takes the panel's place, and Done brings it
    // back; Quit leaves for the menu.
    PausePanel* pause = PausePanel::Find();
    ASSERT_NE(pause, nullptr);
    pause->Pause();
    pause->Pause();  // a second pause (focus lost while paused) keeps the time scale to restore
    ASSERT_TRUE(game.Tap("/Pause/PauseCanvas/Settings"));
    EXPECT_TRUE(game.Visible("/Settings/SettingsCanvas"));
    EXPECT_TRUE(game.Gone("/Pause/PauseCanvas")) << "nothing of the panel shows through";
    ASSERT_TRUE(game.Tap("/Settings/SettingsCanvas/Close"));
    EXPECT_TRUE(game.Gone("/Settings/SettingsCanvas"));
    EXPECT_TRUE(game.Visible("/Pause/PauseCanvas")) << "still paused, the panel again";
    ASSERT_TRUE(game.Tap("/Pause/PauseCanvas/Settings"));
    pause->TogglePause();
    // This also settles the double pause above. Had the second call stored the current scale of 0
    // as the one to restore, time would still stand still here.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_TRUE(game.Gone("/Settings/SettingsCanvas")) << "resuming closes the settings";
    EXPECT_EQ(game.State(), "InGame");

    pause->Pause();
    ASSERT_TRUE(game.Tap("/Pause/PauseCanvas/Quit"));
    EXPECT_FALSE(PausePanel::QuitRequested()) << "the panel's Quit leaves the level, not the game";
    ASSERT_TRUE(game.Reloaded());
    EXPECT_EQ(game.State(), "Menu");
    // The level was left while paused, so the stopped time must not carry over into the reloaded
    // scene.
    EXPECT_EQ(Time::TimeScale(), 1.0f);
    EXPECT_FALSE(game.Visible("/Pause/PauseCanvas"));

    // Quit itself still asks the run to end (the window's close button ends it directly).
    PausePanel::Find()->Quit();
    EXPECT_TRUE(PausePanel::QuitRequested());
    // The request is static state that would outlive this driver, so it is cleared before another
    // test can see it.
    PausePanel::ClearQuitRequest();
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
