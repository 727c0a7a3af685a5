/*
 * Checks how an upgrade turns its level into a value and a price, keeps the level in the
 * preference store and sells the next one. The fixture wires one upgrade to its own value, price
 * and money assets, with a money manager to spend from. Tests set the level directly or through
 * the stored "Gem_LEVEL" key, call the upgrade, then read the results from the assets and the
 * store. The last test starts several upgrades through their manager.
 */
#include "economy/upgrade_data.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "economy/money_manager.h"
#include "economy/upgrade_manager.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// An upgrade publishing to value and price assets of its own, with a money manager holding
// `balance`.
class UpgradeDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        value = test::MakeAsset<FloatScriptableData>(test::UniqueKey("Value"));
        value->OnAssetEnable();
        price = test::MakeAsset<FloatScriptableData>(test::UniqueKey("Price"));
        price->OnAssetEnable();
        upgrade = test::MakeAsset<UpgradeData>(test::UniqueKey("Upgrade"));
        upgrade->baseValue = 10;
        upgrade->increaseValuePerLevel = 2.5f;
        upgrade->baseMoneyCost = 100;
        upgrade->increaseMoneyCostPerLevel = 25;
        upgrade->upgrade_NAME_PLAYPREF = "Gem";
        upgrade->upgradeValueFloatData = value.get();
        upgrade->upgradeMoneyCostFloatData = price.get();
        // This object is active, so the manager wakes before its money asset is assigned; the
        // frame run at the end gives it a pass with the field in place before a test buys.
        manager = GameObject::Create("Money")->AddComponent<MoneyManager>();
        manager->moneyData = money.get();
        engine.RunFrame(1.0 / 60.0);
    }
    // Sets the stored and the displayed amount together, so a test never starts with the two
    // apart.
    void SetBalance(int b) {
        money->SetValue(b);
        money->SetVisualValue(static_cast<float>(b));
    }

    Engine engine;
    // The fixture owns these assets; the upgrade and the manager are handed plain pointers, so
    // none may be released while a test still uses them.
    std::unique_ptr<MoneyData> money;
    std::unique_ptr<FloatScriptableData> value, price;
    std::unique_ptr<UpgradeData> upgrade;
    MoneyManager* manager = nullptr;
};

TEST_F(UpgradeDataTest, ValueAndPriceFollowTheLevelInSinglePrecision) {
    struct Case {
        float base, inc, baseCost, incCost;
        int level;
        float value, price;
        const char* label;
    };
    // The value is base + increment × level, the price is base + increment × level × level, and
    // both drop their fraction: at level 3, 10 + 7.5 gives 17 and 100 + 25 × 9 gives 325. The
    // label counts from 1, so level 0 reads "Lv.1". In the last row the base of 100 vanishes,
    // since floats near 2.5e9 are 256 apart.
    const Case cases[] = {
        {10, 2.5f, 100, 25, 0, 10, 100, "Lv.1"},
        {10, 2.5f, 100, 25, 1, 12, 125, "Lv.2"},
        {10, 2.5f, 100, 25, 2, 15, 200, "Lv.3"},
        {10, 2.5f, 100, 25, 3, 17, 325, "Lv.4"},
        {10, 2.5f, 100, 25, 4, 20, 500, "Lv.5"},
        // Negative increments lower both, each truncated toward zero.
        {10, -2.5f, 100, -25, 1, 7, 75, "Lv.2"},
        {1, -2.5f, 10, -25, 3, -6, -215, "Lv.4"},
        // Two inexact floats (0.7 and 0.1 × 3) whose float sum lands on 1: the value is 1, not 0.
        {0.7f, 0.1f, 0, 0.1f, 3, 1, 0, "Lv.4"},
        // A big level: (25 × 10000) × 10000 = 2.5e9 as a float.
        {0, 0, 100, 25, 10000, 0, 2.5e9f, "Lv.10001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.label) + " base " + std::to_string(c.base));
        upgrade->baseValue = c.base;
        upgrade->increaseValuePerLevel = c.inc;
        upgrade->baseMoneyCost = c.baseCost;
        upgrade->increaseMoneyCostPerLevel = c.incCost;
        upgrade->upgradeLevel = c.level;
        upgrade->UpdateUpgradeValue();
        upgrade->UpdateMoneyCostValue();
        EXPECT_EQ(value->Value(), c.value);
        EXPECT_EQ(price->Value(), c.price);
        EXPECT_EQ(upgrade->GetLevelTextDisplay(), c.label);
    }
}

TEST_F(UpgradeDataTest, InitLoadsTheStoredLevelOrStartsAtZeroAndCreatesTheKey) {
    struct Case {
        const char* name;
        // Puts the case's starting state into the emptied store; the lambdas capture nothing, so
        // they convert to a plain function pointer.
        void (*store)();
        int level;
        bool keyAfter;
        bool warned;
    };
    // The highest level itself loads without a warning; only a number outside the range, or text,
    // is warned about. The key exists after every case: Init creates it when absent, and the
    // damaged text simply stays.
    const Case cases[] = {
        {"absent", [] {}, 0, true, false},
        {"stored 3", [] { Prefs::SetInt("Gem_LEVEL", 3); }, 3, true, false},
        {"damaged text", [] { Prefs::SetString("Gem_LEVEL", "three"); }, 0, true, true},
        {"negative", [] { Prefs::SetInt("Gem_LEVEL", -4); }, 0, true, true},
        {"at the highest", [] { Prefs::SetInt("Gem_LEVEL", UpgradeData::kMaxLevel); },
         UpgradeData::kMaxLevel, true, false},
        {"int limit", [] { Prefs::SetInt("Gem_LEVEL", INT_MAX); }, UpgradeData::kMaxLevel, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        c.store();
        // A level that no case expects, so an Init that left the old one in place would fail.
        upgrade->upgradeLevel = 99;
        LogCapture log;
        upgrade->Init();
        EXPECT_EQ(upgrade->upgradeLevel, c.level);
        EXPECT_EQ(Prefs::HasKey("Gem_LEVEL"), c.keyAfter);
        EXPECT_EQ(log.Contains(LogLevel::Warning, "Gem_LEVEL"), c.warned);
        // Both assets must be published by Init itself, since nothing else here updates them.
        EXPECT_EQ(value->Value(), upgrade->ValueAt(c.level));
        EXPECT_EQ(price->Value(), upgrade->PriceAt(c.level));
    }
    Prefs::SetString("Gem_LEVEL", "three");
    upgrade->Init();
    EXPECT_EQ(Prefs::GetString("Gem_LEVEL"), "three") << "a damaged level is not written over";
}

TEST_F(UpgradeDataTest, TheHighestLevelIsNeverPassed) {
    Prefs::SetInt("Gem_LEVEL", INT_MAX);
    upgrade->Init();
    // An out-of-range number is replaced in the store by the level used, unlike unreadable text,
    // which is kept.
    EXPECT_EQ(Prefs::GetInt("Gem_LEVEL"), UpgradeData::kMaxLevel) << "stored as played";
    Prefs::SetInt("Gem_LEVEL", -4);
    upgrade->Init();
    EXPECT_EQ(Prefs::GetInt("Gem_LEVEL"), 0);
    Prefs::SetInt("Gem_LEVEL", INT_MAX);
    upgrade->Init();
    // Already at the top, so this must change neither the level nor the stored number.
    upgrade->Upgrade();
    EXPECT_EQ(upgrade->upgradeLevel, UpgradeData::kMaxLevel);
    EXPECT_EQ(Prefs::GetInt("Gem_LEVEL"), UpgradeData::kMaxLevel);
    EXPECT_EQ(upgrade->GetLevelTextDisplay(), "Lv.10001");
}

TEST_F(UpgradeDataTest, BuySpendsThePriceThenRaisesPublishesAndStoresTheLevel) {
    Prefs::DeleteAll();
    upgrade->Init();
    struct Case {
        int balance;
        bool bought;
        int balanceAfter;
    };
    // One short of the price of 100, exactly the price, and more than enough: equality buys.
    const Case cases[] = {{99, false, 99}, {100, true, 0}, {500, true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.balance);
        // Undoes the previous purchase in the level, the store and the price. The value asset is
        // not republished, so the refused case has to come first, while it still holds the 10 from
        // Init.
        upgrade->upgradeLevel = 0;
        upgrade->SaveLevelPrefs();
        upgrade->UpdateMoneyCostValue();
        SetBalance(c.balance);
        upgrade->Buy();
        EXPECT_EQ(money->Value(), c.balanceAfter);
        EXPECT_EQ(upgrade->upgradeLevel, c.bought ? 1 : 0);
        EXPECT_EQ(Prefs::GetInt("Gem_LEVEL"), c.bought ? 1 : 0);
        EXPECT_EQ(price->Value(), c.bought ? 125.0f : 100.0f);
        EXPECT_EQ(value->Value(), c.bought ? 12.0f : 10.0f);
    }
}

TEST_F(UpgradeDataTest, PricesOutsideAnIntAreClampedBeforeSpending) {
    struct Case {
        float baseCost;
        int spend;
    };
    // 3e9 is above the int range and is held at INT_MAX, and -50 becomes 0. 2147483520 is the
    // largest float below 2^31, so it must pass unchanged. Converting an out-of-range float to int
    // is undefined in C++, hence the clamp before the conversion.
    const Case cases[] = {{3e9f, INT_MAX}, {-50, 0}, {2147483520.0f, 2147483520}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baseCost);
        upgrade->baseMoneyCost = c.baseCost;
        upgrade->increaseMoneyCostPerLevel = 0;
        upgrade->upgradeLevel = 0;
        EXPECT_EQ(upgrade->SpendablePrice(), c.spend);
    }
    upgrade->baseMoneyCost = 3e9f;
    // One less than the clamped price, so the purchase must be refused.
    SetBalance(INT_MAX - 1);
    upgrade->Buy();
    EXPECT_EQ(money->Value(), INT_MAX - 1) << "a price beyond an int is never affordable";
    upgrade->baseMoneyCost = -50;
    SetBalance(10);
    upgrade->Buy();
    EXPECT_EQ(money->Value(), 10) << "a negative price buys for free, it does not pay";
    // The balance looks the same after a free purchase as after a refused one; only the level
    // tells them apart.
    EXPECT_EQ(upgrade->upgradeLevel, 1);
}

TEST_F(UpgradeDataTest, TheManagerInitialisesEveryUpgradeInOrder) {
    Prefs::DeleteAll();
    Prefs::SetInt("Gem_LEVEL", 2);
    auto other = test::MakeAsset<UpgradeData>(test::UniqueKey("Other"));
    other->upgrade_NAME_PLAYPREF = "Start";
    GameObject* o = GameObject::Create("Upgrades");
    o->SetActive(false);
    auto* m = o->AddComponent<UpgradeManager>();
    // The empty slot sits in the middle to show that it is logged by its index and that the
    // upgrade after it is still initialised, which the "Start_LEVEL" key proves.
    m->myUpgradesDatas = {upgrade.get(), nullptr, other.get()};
    LogCapture log;
    o->SetActive(true);
    EXPECT_EQ(upgrade->upgradeLevel, 2);
    // Stored level 2 gives 100 + 25 × 2 × 2.
    EXPECT_EQ(price->Value(), 200.0f);
    EXPECT_TRUE(Prefs::HasKey("Start_LEVEL"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "myUpgradesDatas[1]"));
}

}  // namespace
}  // namespace em
