// The shipped scene's touch buttons and screen panels, played headless: a double tap on "Next"
// pays and moves once, a locked upgrade answers without spending, the buttons that invite a tap
// pulse, and every screen fades in and out over several frames instead of popping.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/level_lines.h"
#include "common/save_folder.h"
#include "common/trace_events.h"
#include "economy/money_manager.h"
#include "economy/upgrade_button.h"
#include "economy/upgrade_data.h"
#include "flow/game_controller.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas_group.h"
#include "ui/button_holding.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Kind = PointerEvent::Kind;
using test::Events;
using test::kWinningLine;
using test::SaveAt;
using Json = nlohmann::json;

std::vector<int> LevelsStarted(const std::vector<std::string>& trace) {
    std::vector<int> out;
    // The ids keep the order of the trace. value() copes with an event that has no name, but the
    // const operator[] does not check, so each level_started event must carry a levelId.
    for (const Json& j : Events(trace, "analytics"))
        if (j.value("name", "") == "level_started") out.push_back(j["levelId"]);
    return out;
}

int Money() {
    // Reads the balance held by the data asset, while MoneyManager::StoredMoney() gives the stored
    // one. The asset has to exist under this name, as the result is dereferenced at once.
    return AssetRegistry::Find<IntScriptableData>("Money")->Value();
}

glm::vec2 Middle(GameObject& o) {
    const Rect r = o.GetComponent<RectTransform>()->ScreenRect();
    // Half the size is added to the corner: x = 100 with a width of 40 gives 120. The object must
    // have a RectTransform.
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

TEST(GameTouch, AQuickDoubleTapOnNextPaysOnceAndMovesOneLevel) {
    const fs::path save = SaveAt("em_game_touch_next", 0, 0);
    {
        // Capturing begins before the driver exists, so the start of level 0 is in the trace as
        // well; the expected list {0, 1} depends on that.
        Trace::BeginCapture();
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        ASSERT_TRUE(game.Play(
            kWinningLine, [&] { return game.State() == "Win"; }, 70.0))
            << "state " << game.State();
        game.Frames(120);
        GameObject* next = game.Find("/WinCanvas/Next");
        ASSERT_NE(next, nullptr);
        ASSERT_TRUE(game.Visible("/WinCanvas/Next"));
        // The point is taken once, before the first tap, so the second tap lands on the same spot
        // whatever the first one did to the button.
        const glm::vec2 at = Middle(*next);
        for (int tap = 0; tap < 2; ++tap) {  // two taps four frames apart
            game.Finger().Push(Kind::Down, at);
            game.Frames(1);
            game.Finger().Push(Kind::Up, at);
            game.Frames(3);
        }
        ASSERT_TRUE(game.Reloaded());
        // The extra frames give a late effect of the second tap, such as another payment or level
        // start, time to reach the trace before capturing ends.
        game.Frames(30);
        const std::vector<std::string> trace = Trace::EndCapture();
        EXPECT_EQ(Events(trace, "gain_paid").size(), 1u) << "paid once";
        EXPECT_EQ(LevelsStarted(trace), (std::vector<int>{0, 1})) << "one level on";
        int clicks = 0;
        // Each comparison yields a bool that is added as 0 or 1, so the sum counts the clicks on
        // this one object.
        for (const Json& j : Events(trace, "button"))
            clicks += j.value("object", "") == "Next" && j.value("what", "") == "click";
        EXPECT_EQ(clicks, 1) << "the second tap met a button that was not listening";
    }
    fs::remove_all(save);
}

// An upgrade pulses only while the balance pays for it; a tap on a locked one gives the locked
// feedback (a dull tap and a buzz) and spends nothing.
TEST(GameTouch, UpgradesPulseWhenAffordableAndALockedTapSpendsNothing) {
    struct Case {
        const char* what;
        int money;
        bool affordable;
    };
    // The larger sum only has to cover the price of the button picked below; no exact price is
    // assumed.
    const Case cases[] = {{"no money", 0, false}, {"money enough", 100000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path save = SaveAt("em_game_touch_upgrade", 0, c.money);
        {
            Trace::BeginCapture();
            test::GameDriver game(save);
            ASSERT_TRUE(game.Ok());
            ASSERT_TRUE(game.Ready());
            game.Frames(10);
            std::vector<UpgradeButton*> buttons;
            game.ActiveScene().FindObjectsOfType(buttons);
            ASSERT_FALSE(buttons.empty());
            UpgradeButton* up = buttons[0];
            ButtonHolding* touch = up->GetGameObject().GetComponent<ButtonHolding>();
            ASSERT_NE(touch, nullptr);
            EXPECT_EQ(touch->Pulsing(), c.affordable);
            // Level and balance are noted before the tap, so the checks below compare changes and
            // do not rely on starting values.
            const int level = up->myUpgradeData->upgradeLevel;
            const int money = Money();

            const glm::vec2 at = Middle(up->GetGameObject());
            game.Finger().Push(Kind::Down, at);
            game.Frames(1);
            game.Finger().Push(Kind::Up, at);
            game.Frames(20);
            const std::vector<std::string> trace = Trace::EndCapture();

            // The two events exclude each other: an affordable tap gives one purchase and no
            // refusal, a locked tap the reverse.
            EXPECT_EQ(Events(trace, "upgrade_bought").size(), c.affordable ? 1u : 0u);
            EXPECT_EQ(Events(trace, "upgrade_locked").size(), c.affordable ? 0u : 1u);
            EXPECT_EQ(up->myUpgradeData->upgradeLevel, level + (c.affordable ? 1 : 0));
            if (!c.affordable) {
                EXPECT_EQ(Money(), money) << "nothing spent";
                // The live and the stored balance are checked separately, so a change that reached
                // only one of them is still caught.
                EXPECT_EQ(MoneyManager::StoredMoney(), money);
                int dull = 0;
                for (const Json& j : Events(trace, "sound"))
                    dull += j.value("name", "") == "gate_bad";
                EXPECT_EQ(dull, 1) << "the locked tap is heard";
                EXPECT_FALSE(touch->Pulsing()) << "a locked upgrade rests after the tap";
            } else {
                // Only a drop is required, so prices can be tuned without touching this test.
                EXPECT_LT(Money(), money);
            }
        }
        fs::remove_all(save);
    }
}

/// Frames strictly between hidden and shown: a fade of 0.2-0.35 s at 60 frames a second.
int FramesInBetween(const std::vector<float>& alphas) {
    // Both comparisons are strict, so resting frames do not count: 0, 0.25, 0.5, 1, 1 gives 2,
    // while a screen that pops, 0, 1, 1, gives 0.
    int n = 0;
    for (float a : alphas)
        n += a > 0.0f && a < 1.0f;
    return n;
}

TEST(GameTouch, EveryScreenFadesInAndOutOverAFewFrames) {
    struct Case {
        const char* what;
        // Some of the actions capture startRun by reference, which a plain function pointer could
        // not hold. startRun is a local declared before the table and outlives every call.
        std::function<void(test::GameDriver&)> act;         // the change, from the menu
        std::vector<std::pair<std::string, bool>> screens;  // each screen, and whether it opens
    };
    const auto startRun = [](test::GameDriver& g) {
        g.Press(0.5f);
        // Just one frame passes, so the fades have barely begun when sampling starts.
        g.Frames(1);
    };
    const Case cases[] = {
        {"the run starts", startRun, {{"/MenuCanvas", false}, {"/HudCanvas", true}}},
        {"a win",
         [&](test::GameDriver& g) {
             startRun(g);
             // Half a second lets the HUD finish fading in. Ending the run sooner would make it
             // fade out from a partial alpha and give fewer frames in between.
             g.Frames(30);
             GameController::Instance()->StartEOl();
             GameController::Instance()->Win();
         },
         {{"/HudCanvas", false}, {"/WinCanvas", true}}},
        {"a loss",
         [&](test::GameDriver& g) {
             startRun(g);
             g.Frames(30);
             GameController::Instance()->Lose();
         },
         {{"/HudCanvas", false}, {"/FailCanvas", true}}},
        {"the pause, time stopped",
         [&](test::GameDriver& g) {
             startRun(g);
             g.Frames(40);
             // Pausing sets the time scale to 0, so a fade driven by scaled time would never move;
             // this case requires it to finish all the same. A failed ASSERT here leaves only the
             // lambda, and the sampling below still runs.
             ASSERT_TRUE(g.Tap("/HudCanvas/PauseButton"));
         },
         {{"/Pause/PauseCanvas", true}}},
        {"the settings from the menu",
         [](test::GameDriver& g) { ASSERT_TRUE(g.Tap("/MenuCanvas/SettingsButton")); },
         {{"/Settings/SettingsCanvas", true}}},
        {"the reset question",
         [](test::GameDriver& g) {
             ASSERT_TRUE(g.Tap("/MenuCanvas/SettingsButton"));
             // The settings panel finishes its own fade before its reset button is tapped.
             g.Frames(30);
             ASSERT_TRUE(g.Tap("/Settings/SettingsCanvas/ResetProgress"));
         },
         {{"/Settings/SettingsCanvas/Confirm", true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path save = SaveAt("em_game_touch_fades", 0, 0);
        {
            test::GameDriver game(save);
            ASSERT_TRUE(game.Ok());
            ASSERT_TRUE(game.Ready());
            game.Frames(30);
            c.act(game);
            // Sampled together: the screens of one change fade at the same time.
            std::vector<CanvasGroup*> groups;
            // One row of samples for each screen; groups, alphas and c.screens share the same
            // index.
            std::vector<std::vector<float>> alphas(c.screens.size());
            for (const auto& [path, opens] : c.screens) {
                ASSERT_NE(game.Find(path), nullptr) << path;
                groups.push_back(game.Find(path)->GetComponent<CanvasGroup>());
                ASSERT_NE(groups.back(), nullptr) << path << " has no group to fade";
            }
            // Forty frames outlast the longest fade accepted below, 22, so the last sample shows
            // where the screen came to rest.
            for (int f = 0; f < 40; ++f) {
                game.Frames(1);
                for (size_t i = 0; i < groups.size(); ++i)
                    alphas[i].push_back(groups[i]->alpha);
            }
            for (size_t i = 0; i < c.screens.size(); ++i) {
                const auto& [path, opens] = c.screens[i];
                SCOPED_TRACE(path);
                const int between = FramesInBetween(alphas[i]);
                // A 0.2 s fade is 12 frames and a 0.35 s fade 21. The lower bound of 8 leaves room
                // for frames that pass inside the action before sampling begins.
                EXPECT_GE(between, 8) << "no screen pops in one frame";
                EXPECT_LE(between, 22) << "a fade of at most a third of a second";
                // The end value is compared exactly: a fade has to land on 0 or 1, not merely come
                // close.
                EXPECT_EQ(alphas[i].back(), opens ? 1.0f : 0.0f);
                EXPECT_EQ(game.Visible(path), opens);
            }
        }
        fs::remove_all(save);
    }
}

}  // namespace
}  // namespace em
