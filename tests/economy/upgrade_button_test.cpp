/*
 * Wakes upgrade buttons beside a money manager and checks what they show, when they listen and
 * what a purchase changes. SetUp publishes the upgrade's first price, and MakeButton wires a
 * button while its object is inactive, then activates it so that it wakes fully set up. From then
 * on the manager's events make a visible button compare balance and price again. The last test
 * leaves the fixture aside and loads whole scenes to compare their asset links.
 */
#include "economy/upgrade_button.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/recorder.h"
#include "common/temp_folder.h"
#include "flow/level_loader.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// Upgrade buttons on a menu: the published level number, a money manager, one upgrade
// (10 + 2.5 per level, price 100 + 25 × level²) and its price asset.
class UpgradeButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A Gem_LEVEL left by an earlier test would start the upgrade at another level and price.
        Prefs::DeleteAll();
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        levelID = test::MakeAsset<IntScriptableData>(test::UniqueKey("LevelID"));
        levelID->OnAssetEnable();
        price = test::MakeAsset<FloatScriptableData>(test::UniqueKey("Price"));
        price->OnAssetEnable();
        value = test::MakeAsset<FloatScriptableData>(test::UniqueKey("Value"));
        value->OnAssetEnable();
        upgrade = test::MakeAsset<UpgradeData>(test::UniqueKey("Gem"));
        upgrade->baseValue = 10;
        upgrade->increaseValuePerLevel = 2.5f;
        upgrade->baseMoneyCost = 100;
        upgrade->increaseMoneyCostPerLevel = 25;
        upgrade->upgrade_visualName = "Gem value";
        upgrade->upgrade_iconSprite = "gem";
        upgrade->upgrade_NAME_PLAYPREF = "Gem";
        upgrade->upgradeValueFloatData = value.get();
        upgrade->upgradeMoneyCostFloatData = price.get();

        // The manager must exist before the first MakeButton: a button is given no reference to
        // it, yet subscribes to its events as it wakes.
        manager = GameObject::Create("Money")->AddComponent<MoneyManager>();
        manager->moneyData = money.get();
        // Comes after the asset links because it publishes through them: level 0 gives a value of
        // 10 and a price of 100.
        upgrade->Init();
    }
    // Writes the asset directly and not through the manager, whose events are what buttons refresh
    // on, so an existing button needs an AddMoney call to notice. SetUp runs no frame, so a later
    // first RunFrame replaces this balance with the stored one.
    void SetBalance(int b) {
        money->SetValue(b);
        money->SetVisualValue(static_cast<float>(b));
    }
    UpgradeButton* MakeButton(int minLevel, bool withLevelID = true) {
        GameObject* o = GameObject::Create("Button");
        // Held inactive until every field is set, because the button reads its level number,
        // upgrade data and texts when it wakes, at the SetActive(true) below.
        o->SetActive(false);
        auto* b = o->AddComponent<UpgradeButton>();
        b->minLevelForDisplay = minLevel;
        if (withLevelID) b->levelID = levelID.get();
        b->myUpgradeData = upgrade.get();
        b->unlockButtonSprite = "open";
        b->lockedButtonSprite = "locked";
        b->btnObject = o;
        b->visualButtonsList = {o->AddComponent<Image>()};
        GameObject* title = GameObject::Create("Title", &o->GetTransform());
        b->upgrade_textTitleRef = title->AddComponent<Text>();
        GameObject* level = GameObject::Create("Level", &o->GetTransform());
        b->upgrade_textLevelRef = level->AddComponent<Text>();
        GameObject* icon = GameObject::Create("Icon", &o->GetTransform());
        b->upgrade_ImageIcon = icon->AddComponent<Image>();
        GameObject* p = GameObject::Create("Price", &o->GetTransform());
        priceText = p->AddComponent<Text>();
        auto* link = p->AddComponent<TextDataLink>();
        // The listener looks up priceText when it is called, not when it is added. With two
        // buttons, both links therefore write to the text of the one made last.
        link->onDataChanged.AddListener([this](std::string s) { priceText->SetText(s); });
        b->textDataLink_MoneyCost = link;
        o->SetActive(true);
        return b;
    }
    std::string Sprite(UpgradeButton* b) const { return b->visualButtonsList[0]->sprite; }

    Engine engine;
    std::unique_ptr<MoneyData> money;
    std::unique_ptr<IntScriptableData> levelID;
    std::unique_ptr<FloatScriptableData> price, value;
    std::unique_ptr<UpgradeData> upgrade;
    MoneyManager* manager = nullptr;
    Text* priceText = nullptr;
};

TEST_F(UpgradeButtonTest, AButtonAppearsFromItsLevelNumberOn) {
    struct Case {
        int minLevel, levelNumber;
        bool visible;
    };
    // The minimum is inclusive: a button with minimum 3 is hidden at 2 and visible at 3.
    const Case cases[] = {{0, 0, true}, {3, 0, false}, {3, 2, false}, {3, 3, true}, {3, 7, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.minLevel) + " at " + std::to_string(c.levelNumber));
        levelID->SetValue(c.levelNumber);
        // Counted anew for each case, since the visible buttons of earlier cases are still
        // subscribed.
        const size_t before = manager->onMoneySpent.ListenerCount();
        UpgradeButton* b = MakeButton(c.minLevel);
        EXPECT_EQ(b->GetGameObject().ActiveSelf(), c.visible);
        EXPECT_EQ(manager->onMoneySpent.ListenerCount(), before + (c.visible ? 1 : 0))
            << "a hidden button does not listen";
        EXPECT_EQ(b->upgrade_textLevelRef->text, c.visible ? "Lv.1" : "");
    }
}

TEST_F(UpgradeButtonTest, WithoutALevelNumberAButtonTakesLevelZeroAndSaysSo) {
    // A published 5 would satisfy the second button's minimum of 1, so its being hidden proves
    // that the fallback is 0 and not some other asset's number.
    levelID->SetValue(5);
    LogCapture log;
    UpgradeButton* shown = MakeButton(0, false);
    UpgradeButton* hidden = MakeButton(1, false);
    EXPECT_TRUE(shown->GetGameObject().ActiveSelf());
    EXPECT_FALSE(hidden->GetGameObject().ActiveSelf()) << "level 0, not the published 5";
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no levelID is set"));
}

TEST_F(UpgradeButtonTest, ShowsTitleIconLevelPriceAndTheLockLook) {
    // Set before the button is made, because the first look is worked out on waking: 99 is one
    // short of the price of 100.
    SetBalance(99);
    UpgradeButton* b = MakeButton(0);
    EXPECT_EQ(b->upgrade_textTitleRef->text, "Gem value");
    EXPECT_EQ(b->upgrade_ImageIcon->sprite, "gem");
    EXPECT_EQ(b->upgrade_textLevelRef->text, "Lv.1");
    EXPECT_EQ(priceText->text, "100");
    EXPECT_EQ(Sprite(b), "locked");
    manager->AddMoney(1, false, true);  // any money change refreshes: now exactly the price
    EXPECT_EQ(Sprite(b), "open") << "an equal balance can pay";
}

TEST_F(UpgradeButtonTest, AStoredBalanceUnlocksTheLookOnceTheMoneyIsLoaded) {
    // The manager reads the saved balance at its first frame, after the menu's buttons woke
    // with no money; nothing is announced, yet a player with 150 must see an open button.
    Prefs::SetInt(MoneyManager::kMoneyKey, 150);
    UpgradeButton* b = MakeButton(0);
    EXPECT_EQ(Sprite(b), "locked");
    // This one frame must both load the 150 and let the button compare again, without any money
    // event to prompt it.
    engine.RunFrame(1.0 / 60);
    EXPECT_EQ(money->Value(), 150);
    EXPECT_EQ(Sprite(b), "open");
}

TEST_F(UpgradeButtonTest, TheLockedLookGreysTheButtonMutesThePriceAndShowsTheMark) {
    SetBalance(99);
    UpgradeButton* b = MakeButton(0);
    GameObject* mark = GameObject::Create("Lock", &b->GetTransform());
    // These parts are attached after the button woke, so nothing shows on them until UpdateVisual
    // is called by hand.
    b->lockedMark = mark;
    b->priceLabel = priceText;
    const Color grey{0.5f, 0.5f, 0.5f, 1}, blue{0.2f, 0.4f, 0.9f, 1};
    const Color muted{0.9f, 0.9f, 0.9f, 1}, gold{1, 0.9f, 0.4f, 1};
    b->lockedButtonColor = grey;
    b->unlockButtonColor = blue;
    b->lockedPriceColor = muted;
    b->unlockPriceColor = gold;
    Image* face = b->visualButtonsList[0].Get();
    face->color = {0.1f, 0.2f, 0.3f, 1};  // as authored

    // Without tintLooks the colours stay as authored; the mark still follows the look.
    b->UpdateVisual();
    EXPECT_EQ(face->color, (Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_TRUE(mark->ActiveSelf());

    b->tintLooks = true;
    b->UpdateVisual();
    EXPECT_EQ(face->color, grey);
    EXPECT_EQ(priceText->color, muted);
    EXPECT_TRUE(mark->ActiveSelf());
    manager->AddMoney(1, false, true);  // exactly the price: the open look
    EXPECT_EQ(face->color, blue);
    EXPECT_EQ(priceText->color, gold);
    EXPECT_FALSE(mark->ActiveSelf());
    // The spend leaves 99 against a price of 100, and its event alone brings the locked look back,
    // with no call to UpdateVisual.
    ASSERT_TRUE(manager->HasMoneyThenSpend(1));  // one short again: locked
    EXPECT_EQ(face->color, grey);
    EXPECT_TRUE(mark->ActiveSelf());
}

TEST_F(UpgradeButtonTest, ABuyRefreshesEveryButtonThenThisOneWithTheNewLevel) {
    SetBalance(300);
    UpgradeButton* b = MakeButton(0);
    UpgradeButton* other = MakeButton(0);
    test::Journal journal;
    manager->onMoneySpent.AddListener([&](float v) {
        journal.push_back("spent " + std::to_string(static_cast<int>(v)) + " level " +
                          other->upgrade_textLevelRef->text);
    });
    // The purchase runs in a fixed order: 100 is spent, which notifies both buttons while the
    // level is still 0, then the level rises and only the pressed button refreshes once more. The
    // other keeps Lv.1 until the next money event.
    b->ToggleBuy();
    EXPECT_EQ(money->Value(), 200);
    // The stored level counts from 0 and the label from 1, so a stored 1 is shown as Lv.2.
    EXPECT_EQ(Prefs::GetInt("Gem_LEVEL"), 1);
    EXPECT_EQ(journal, (test::Journal{"spent 100 level Lv.1"}))
        << "buttons refresh on the spend, before the level rises";
    EXPECT_EQ(b->upgrade_textLevelRef->text, "Lv.2");
    // The price grows with the square of the level: 100 + 25 × 1² = 125.
    EXPECT_EQ(priceText->text, "125");
    EXPECT_EQ(other->upgrade_textLevelRef->text, "Lv.1") << "refreshed before the rise only";
    // 10 + 2.5 is 12.5, and the published value is cut to a whole 12.
    EXPECT_EQ(value->Value(), 12.0f);

    SetBalance(124);
    // Adding nothing still fires the events, so the buttons compare 124 with the new price of 125.
    manager->AddMoney(0);
    b->ToggleBuy();
    EXPECT_EQ(money->Value(), 124) << "not enough: nothing spent";
    EXPECT_EQ(upgrade->upgradeLevel, 1);
    EXPECT_EQ(Sprite(b), "locked");
}

TEST_F(UpgradeButtonTest, ADestroyedButtonStopsListeningToTheMoney) {
    const size_t before = manager->onMoneyAdded.ListenerCount();
    UpgradeButton* b = MakeButton(0);
    EXPECT_EQ(manager->onMoneyAdded.ListenerCount(), before + 1);
    Destroy(&b->GetGameObject());
    // Destruction takes effect with the frame, so the counts are read only after it.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(manager->onMoneyAdded.ListenerCount(), before);
    // Nothing but the button listens to this event here, so its count must fall to zero outright.
    EXPECT_EQ(manager->onMoneySpent.ListenerCount(), 0u);
    EXPECT_EQ(manager->onMoneyAddedWithoutBonus.ListenerCount(), 0u);
    manager->AddMoney(10);  // would reach a dead button
}

// The shipped menus: a button wired to another asset than its loader's would show or hide by
// a number the game never moves.
TEST(UpgradeButtonShipped, EveryButtonReadsTheNumberItsSceneLoaderPublishes) {
    for (const char* scene : {"Game", "TrackDemo"}) {
        SCOPED_TRACE(scene);
        const std::filesystem::path save =
            test::FreshFolder(std::string("em_upgrade_button_") + scene);
        {
            // The inner block ends the game before its save folder is removed.
            test::GameDriver game(save, scene);
            ASSERT_TRUE(game.Ok());
            std::vector<UpgradeButton*> buttons;
            std::vector<LevelLoader*> loaders;
            for (GameObject* root : game.ActiveScene().Roots()) {
                // The flag takes in inactive objects too: a button below its minimum level has
                // switched itself off and must still be checked.
                root->GetComponentsInChildren<UpgradeButton>(buttons, true);
                root->GetComponentsInChildren<LevelLoader>(loaders, true);
            }
            ASSERT_EQ(loaders.size(), 1u);
            // Two unset links would compare equal below, so the loader's own link has to be set
            // for the comparison to mean anything.
            ASSERT_NE(loaders[0]->levelID, nullptr);
            // Without a button the loop would check nothing and the test would still pass.
            EXPECT_FALSE(buttons.empty());
            for (const UpgradeButton* b : buttons)
                EXPECT_EQ(b->levelID, loaders[0]->levelID) << b->GetGameObject().Name();
        }
        std::filesystem::remove_all(save);
    }
}

}  // namespace
}  // namespace em
