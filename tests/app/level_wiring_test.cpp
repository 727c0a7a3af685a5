// What the shipped scene's wiring gives the player around one level, played headless: the win
// panel shows exactly what the level stores, after a mining stop and after upgrades bought on
// the menu; every level start loads the level once; a head start bought on the menu shows at
// once; crystals add years without paying or jeering; the level-up jingle only plays in a run.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/level_lines.h"
#include "common/save_folder.h"
#include "common/trace_events.h"
#include "economy/money_manager.h"
#include "economy/money_particle_manager.h"
#include "economy/unit_conversion.h"
#include "economy/upgrade_button.h"
#include "economy/upgrade_data.h"
#include "flow/level.h"
#include "flow/level_loader.h"
#include "flow/levels_bank.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/trace.h"
#include "platform/ui/text.h"
#include "player/object_data.h"
#include "player/player.h"
#include "track/ending_gain_manager.h"
#include "track/obstacle.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Kind = PointerEvent::Kind;
using test::Events;
using test::kLosingLine;
using test::kWinningLine;
using test::SaveAt;
using test::Script;
using Json = nlohmann::json;

/// Level loads, counted by the analytics' level_started that every load sends.
int Loads(const std::vector<std::string>& trace) {
    int n = 0;
    // The comparison gives a bool, so a matching line adds 1 and any other adds 0. An analytics
    // line without a name reads as "" and is not counted.
    for (const Json& j : Events(trace, "analytics"))
        n += j.value("name", "") == "level_started";
    return n;
}

/// Level-up jingles outside a run: before the run's start, or from the shaft on.
int JinglesOutsideARun(const std::vector<std::string>& trace) {
    // Starts false, so a jingle heard while the game is still on its first menu counts as outside.
    bool running = false;
    int outside = 0;
    for (const std::string& line : trace) {
        // A trace line that is not valid JSON makes the parse throw, which fails the test instead
        // of skipping the line.
        const Json j = Json::parse(line);
        const std::string event = j.value("event", "");
        // The trace is walked in order and `running` is the state as of the current line. For the
        // sequence jingle, gameplay_started, jingle, ending_start, jingle, the first and last are
        // counted and the result is 2.
        if (event == "analytics" && j.value("name", "") == "gameplay_started") running = true;
        if (event == "ending_start" || event == "level_end") running = false;
        if (event == "sound" && j.value("name", "") == "level_up" && !running) ++outside;
    }
    return outside;
}

// The balance the running game holds in its asset, as against MoneyManager::StoredMoney(), which
// the tests compare it with. The asset is dereferenced unchecked, so it has to be registered
// before this is called.
int Money() {
    return AssetRegistry::Find<IntScriptableData>("Money")->Value();
}
int Units() {
    return AssetRegistry::Find<IntScriptableData>("PlayerUnits")->Value();
}

// Null for several matches as well as for none, so a caller's null check also catches a scene that
// holds the object twice.
template <class T>
T* Only(test::GameDriver& game) {
    std::vector<T*> all;
    game.ActiveScene().FindObjectsOfType(all);
    return all.size() == 1 ? all[0] : nullptr;
}

/// Taps the menu's button for the upgrade asset `name`, wherever the layout puts it.
bool BuyOnTheMenu(test::GameDriver& game, const std::string& name) {
    std::vector<UpgradeButton*> buttons;
    game.ActiveScene().FindObjectsOfType(buttons);
    for (UpgradeButton* b : buttons) {
        // The null check comes first because a button may have no upgrade set, and its name is
        // read through that pointer.
        if (!b->myUpgradeData || b->myUpgradeData->Name() != name) continue;
        RectTransform* rect = b->GetGameObject().GetComponent<RectTransform>();
        if (!rect) return false;
        const Rect r = rect->ScreenRect();
        // The middle of the button on the screen: with x 100 and width 80 the tap lands at x 140.
        const glm::vec2 at{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        // Press and release are pushed with a frame between them, so the game meets them in
        // different frames. The 20 frames after the release leave time for the purchase to take
        // effect.
        game.Finger().Push(Kind::Down, at);
        game.Frames(1);
        game.Finger().Push(Kind::Up, at);
        game.Frames(20);
        // True says only that the button was found and tapped. Whether the purchase went through
        // is for the caller to check, by the upgrade_bought events in the trace or by the changed
        // values.
        return true;
    }
    return false;
}

TEST(LevelWiring, TheWinPanelShowsExactlyWhatTheLevelStoresAfterAMiningStopAndPurchases) {
    struct Case {
        const char* what;
        int money;
        // Names of upgrade assets, bought in this order before the run starts.
        std::vector<std::string> purchases;
    };
    const Case cases[] = {
        {"nothing bought", 0, {}},
        {"a head start and gem value bought first", 1000, {"UpgradeStartUnits", "UpgradeGemValue"}},
        {"a rich shaft bought first", 1000, {"UpgradeShaftCost"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path save = SaveAt("em_level_wiring_gain", 0, c.money);
        {
            // The capture starts before the driver is made, so that the level load made while the
            // game starts up is in the trace and can be counted.
            Trace::BeginCapture();
            test::GameDriver game(save);
            ASSERT_TRUE(game.Ok());
            ASSERT_TRUE(game.Ready());
            for (const std::string& p : c.purchases)
                ASSERT_TRUE(BuyOnTheMenu(game, p)) << p;
            // Taken after the purchases, so their price stays out of the gain. If 1000 has dropped
            // to 700 and the level then stores 820, the difference compared with the panel is 120.
            const int before = Money();
            EXPECT_EQ(before, MoneyManager::StoredMoney()) << "purchases are stored as made";
            ASSERT_TRUE(game.Play(
                kWinningLine, [&] { return game.State() == "Win"; }, 70.0))
                << "state " << game.State();
            game.Frames(120);  // the panel has counted its figures up; anything flying has landed
            EndingGainManager* gain = Only<EndingGainManager>(game);
            ASSERT_NE(gain, nullptr);
            // Read while the win panel is still up, before the tap on Next leaves it. The whole
            // number is kept because the label holds it only as formatted text.
            const int shown = gain->GainAmount();
            EXPECT_EQ(game.TextAt("/WinCanvas/Gain"),
                      "+" + UnitConversion::ConvertNumber(static_cast<float>(shown)) + "$");
            ASSERT_TRUE(game.Tap("/WinCanvas/Next"));
            // The capture ends straight after the tap, without waiting for the reload that
            // follows. The next level's load is therefore not in the trace, and one load is the
            // right count below.
            const std::vector<std::string> trace = Trace::EndCapture();

            const std::vector<Json> mines = Events(trace, "mining_gate");
            ASSERT_FALSE(mines.empty());
            EXPECT_TRUE(mines[0].value("pass", false)) << "the run stopped to mine";
            EXPECT_EQ(Events(trace, "upgrade_bought").size(), c.purchases.size());
            EXPECT_GT(shown, 0);
            EXPECT_EQ(MoneyManager::StoredMoney() - before, shown)
                << "the panel shows what the level stores";
            const std::vector<Json> paid = Events(trace, "gain_paid");
            // Exactly one payment: a gain paid twice would show here as two events. It is an
            // ASSERT because the next line indexes the first entry.
            ASSERT_EQ(paid.size(), 1u);
            EXPECT_EQ(paid[0]["gain"], paid[0]["stored"]);
            EXPECT_EQ(Loads(trace), 1) << "the menu loaded the level; purchases load nothing";
            EXPECT_EQ(JinglesOutsideARun(trace), 0);
        }
        // The inner block has closed, so the driver is destroyed before its save folder is
        // removed.
        fs::remove_all(save);
    }
}

TEST(LevelWiring, EveryLevelStartLoadsTheLevelOnce) {
    struct Case {
        const char* what;
        int level;
        const Script* line;
        const char* end;     // the state the line ends in
        const char* button;  // pressed on its screen
        // Level ids in the order they are started: the one loaded for the menu, then the one
        // loaded after the button. A win moves on, 0 then 1; a loss repeats, 1 then 1.
        std::vector<int> levelsStarted;
    };
    const Case cases[] = {
        {"a win, then Next", 0, &kWinningLine, "Win", "/WinCanvas/Next", {0, 1}},
        {"a loss, then Try again", 1, &kLosingLine, "Fail", "/FailCanvas/TryAgain", {1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path save = SaveAt("em_level_wiring_loads", c.level, 1000);
        {
            Trace::BeginCapture();
            test::GameDriver game(save);
            ASSERT_TRUE(game.Ok());
            ASSERT_TRUE(game.Ready());
            ASSERT_TRUE(BuyOnTheMenu(game, "UpgradeStartUnits"));
            ASSERT_TRUE(game.Play(
                *c.line, [&] { return game.State() == c.end; }, 70.0))
                << "state " << game.State();
            game.Frames(60);
            ASSERT_TRUE(game.Tap(c.button));
            // The second load belongs to this reload, so the capture has to run past it and
            // through the menu that follows.
            ASSERT_TRUE(game.Reloaded());
            ASSERT_EQ(game.State(), "Menu");
            game.Frames(30);
            const std::vector<std::string> trace = Trace::EndCapture();
            std::vector<int> started;
            int menus = 0;
            for (const Json& j : Events(trace, "analytics")) {
                if (j.value("name", "") == "level_started") started.push_back(j["levelId"]);
                menus += j.value("name", "") == "main_menu_loaded";
            }
            // Comparing the whole list checks number, order and ids at once. If the purchase also
            // loaded the level, the first case would give 0, 0, 1.
            EXPECT_EQ(started, c.levelsStarted);
            // One menu when the game starts and one after the reload.
            EXPECT_EQ(menus, 2);
            EXPECT_EQ(JinglesOutsideARun(trace), 0);
        }
        fs::remove_all(save);
    }
}

TEST(LevelWiring, AHeadStartBoughtOnTheMenuAddsExactlyItsStepToTheLevelsOwnYears) {
    // Later levels start at their own era (baseYear) plus the head start's value.
    for (const int level : {0, 2, 9}) {
        SCOPED_TRACE(testing::Message() << "level number " << level);
        const fs::path save = SaveAt("em_level_wiring_head_start", level, 1000);
        {
            test::GameDriver game(save);
            ASSERT_TRUE(game.Ok());
            ASSERT_TRUE(game.Ready());
            LevelLoader* loader = LevelLoader::Instance();
            ASSERT_NE(loader, nullptr);
            // Kept so that the level can be compared by address after the purchase.
            Level* shown = loader->CurrentLevel();
            ASSERT_NE(shown, nullptr);
            const auto* start = AssetRegistry::Find<FloatScriptableData>("StartingYear");
            const auto* upgrade = AssetRegistry::Find<UpgradeData>("UpgradeStartUnits");
            ASSERT_NE(start, nullptr);
            ASSERT_NE(upgrade, nullptr);
            // Before the purchase the years are the level's own plus the starting value cut to a
            // whole number: a baseYear of 100 and a start of 5 give 105. With a step of 10, the
            // purchase below must then give 115.
            EXPECT_EQ(Units(), shown->baseYear + static_cast<int>(start->Value()));
            const int before = Units();

            // Started only now, after the menu's own load, so any level_started in this trace
            // would come from the purchase.
            Trace::BeginCapture();
            ASSERT_TRUE(BuyOnTheMenu(game, "UpgradeStartUnits"));
            const std::vector<std::string> trace = Trace::EndCapture();
            ASSERT_EQ(Events(trace, "upgrade_bought").size(), 1u);
            EXPECT_EQ(Units() - before, static_cast<int>(upgrade->increaseValuePerLevel));
            EXPECT_EQ(loader->CurrentLevel(), shown) << "the same level, not a reload";
            // Backs up the address check above, since a new level could happen to be placed at the
            // old one's address.
            EXPECT_EQ(Loads(trace), 0);
            const ObjectDataBank* timeline = AssetRegistry::Find<ObjectDataBank>("Timeline");
            EXPECT_EQ(Player::Instance()->GetCurrentObjectData(),
                      timeline->GetObjectInTimeline(Units()))
                << "the runner carries the tool of its new year";
        }
        fs::remove_all(save);
    }
}

TEST(LevelWiring, EveryCrystalOfTheCatalogueAddsYearsWithoutPayingOrJeering) {
    const fs::path save = SaveAt("em_level_wiring_crystals", 0, 0);
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        LevelLoader* loader = LevelLoader::Instance();
        ASSERT_NE(loader, nullptr);
        const auto* bank = AssetRegistry::Find<LevelsBank>("Levels");
        ASSERT_NE(bank, nullptr);
        // The pop-up shows on the run's screen: up, as in a run, so a jeer would be seen.
        std::vector<MoneyParticleManager*> popups;
        game.ActiveScene().FindObjectsOfType(popups, true);
        ASSERT_EQ(popups.size(), 1u);
        // Switches on the pop-up and its parents up to the root, because an inactive parent would
        // keep it hidden and the check for jeers would pass without testing anything.
        for (Transform* t = &popups[0]->GetTransform(); t; t = t->Parent())
            t->GetGameObject().SetActive(true);
        game.Frames(1);
        ASSERT_EQ(MoneyParticleManager::Instance(), popups[0]);
        int crystals = 0;
        for (int level = 0; level < bank->GetTotalLevelsCountNoLooped(); ++level) {
            loader->LoadLevel(level);
            game.Frames(2);
            Level* shown = loader->CurrentLevel();
            ASSERT_NE(shown, nullptr);
            std::vector<DataCollectible*> found;
            // Searches under the current level's object only, so crystals belonging to another
            // level are not picked up.
            shown->GetGameObject().GetComponentsInChildren(found, true);
            for (DataCollectible* crystal : found) {
                SCOPED_TRACE(testing::Message() << "level number " << level << ", "
                                                << crystal->GetGameObject().Name());
                ++crystals;
                // Sampled afresh for each crystal, because the years add up as the crystals of a
                // level are set off one after another.
                const int units = Units();
                const int money = Money();
                // One capture per crystal, so a pop-up is reported under the level and crystal
                // named in the scoped trace.
                Trace::BeginCapture();
                crystal->onTriggered.Invoke();  // what the runner's touch sets off
                game.Frames(2);
                const std::vector<std::string> trace = Trace::EndCapture();
                EXPECT_GT(Units(), units) << "years added";
                EXPECT_EQ(Money(), money) << "no money";
                EXPECT_TRUE(Events(trace, "money_popup").empty()) << "no \"Ouch!\"";
            }
        }
        // A level without crystals is accepted, but if none were found in the whole catalogue the
        // loop would have checked nothing, and the test must not pass on that.
        EXPECT_GT(crystals, 0) << "the catalogue has crystals";
    }
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
