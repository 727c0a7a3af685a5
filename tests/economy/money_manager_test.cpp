/*
 * Drives a MoneyManager through real engine frames and checks that the money asset, the
 * MoneyData_Value preference and the order of notifications agree after each operation. SetUp
 * makes the asset and listens to its display value; Start adds a manager, listens to its events
 * and runs the frame that loads the stored balance. A test therefore writes the preference before
 * Start, or sets the asset after it, because that frame overwrites the asset. The two number
 * format tests at the end call static functions and need neither engine nor asset.
 */
#include "economy/money_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// Every test gets a money asset under a key of its own: the data bank never forgets a value.
class MoneyManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        visual = money->onVisualValueChanged.AddListener([this](float v) {
            journal.push_back("visual " + std::to_string(static_cast<int>(v)));
        });
    }
    /// A manager on its own object, after its first frame (the stored balance is loaded).
    MoneyManager* Start() {
        // The load waits for the first frame, so there is still time to hand over the asset and
        // add listeners after AddComponent. A test that calls Start in a loop gets a new manager
        // each time, and that one reads the preference afresh.
        manager = GameObject::Create("Money")->AddComponent<MoneyManager>();
        manager->moneyData = money.get();
        manager->onMoneyAdded.AddListener(
            [this](float v) { journal.push_back("added " + std::to_string(static_cast<int>(v))); });
        manager->onMoneyAddedWithoutBonus.AddListener([this](float v) {
            journal.push_back("without bonus " + std::to_string(static_cast<int>(v)));
        });
        manager->onMoneySpent.AddListener(
            [this](float v) { journal.push_back("spent " + std::to_string(static_cast<int>(v))); });
        engine.RunFrame(1.0 / 60.0);
        // Whatever the load itself reported is dropped here, so a test's journal holds only what
        // its own calls cause.
        journal.clear();
        return manager;
    }

    std::vector<std::string> journal;
    std::unique_ptr<MoneyData> money;
    ListenerId visual = 0;
    // Declared after the journal and the asset, so it is destroyed before them: the manager's raw
    // asset pointer and the listeners that capture this stay valid while the engine shuts down.
    Engine engine;
    MoneyManager* manager = nullptr;
};

TEST_F(MoneyManagerTest, FirstFrameLoadsTheStoredBalanceOrZero) {
    struct Case {
        const char* name;
        void (*store)();
        int expected;
        bool warned;
    };
    // A preference of the wrong type counts as 0 and logs a warning with the key's name, even a
    // float such as 12.5, which is not truncated to 12. A negative int is a valid balance and
    // loads without a warning.
    const Case cases[] = {
        {"absent", [] {}, 0, false},
        {"an int", [] { Prefs::SetInt("MoneyData_Value", 1234); }, 1234, false},
        {"a negative int", [] { Prefs::SetInt("MoneyData_Value", -50); }, -50, false},
        {"a string", [] { Prefs::SetString("MoneyData_Value", "lots"); }, 0, true},
        {"a float", [] { Prefs::SetFloat("MoneyData_Value", 12.5f); }, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prefs::DeleteAll();
        c.store();
        // 777 is no expected result, so a load that left the asset untouched would fail even in
        // the cases that expect 0.
        money->SetValue(777);
        money->SetVisualValue(777.0f);
        LogCapture log;
        Start();
        EXPECT_EQ(money->Value(), c.expected);
        EXPECT_FLOAT_EQ(money->VisualValue(), static_cast<float>(c.expected));
        EXPECT_EQ(log.Contains(LogLevel::Warning, "MoneyData_Value"), c.warned);
    }
}

TEST_F(MoneyManagerTest, AddMoneyStoresThenNotifiesAndMovesTheDisplayOnRequest) {
    struct Case {
        bool isBonus, updateUI;
        std::vector<std::string> journal;
        float visualAfter;
    };
    // From 100, adding 50 without bonus and with updateUI gives "added 50", then "without bonus
    // 50", then "visual 150". A bonus skips the second entry; without updateUI the display stays
    // at 100 although the balance is already 150.
    const Case cases[] = {
        {false, true, {"added 50", "without bonus 50", "visual 150"}, 150.0f},
        {true, true, {"added 50", "visual 150"}, 150.0f},
        {false, false, {"added 50", "without bonus 50"}, 100.0f},
        {true, false, {"added 50"}, 100.0f},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("isBonus ") + (c.isBonus ? "true" : "false") + ", updateUI " +
                     (c.updateUI ? "true" : "false"));
        money->SetValue(100);
        money->SetVisualValue(100.0f);
        // Cleared after the reset, because moving the display back to 100 can add an entry of its
        // own.
        journal.clear();
        manager->AddMoney(50, c.isBonus, c.updateUI);
        EXPECT_EQ(money->Value(), 150);
        // The fallback of -1 tells a missing key from a stored balance.
        EXPECT_EQ(Prefs::GetInt("MoneyData_Value", -1), 150);
        EXPECT_EQ(journal, c.journal);
        EXPECT_FLOAT_EQ(money->VisualValue(), c.visualAfter);
    }
}

TEST_F(MoneyManagerTest, NegativeAmountsAreAddedUnclamped) {
    Start();
    manager->AddMoney(-30);
    EXPECT_EQ(money->Value(), -30);
    EXPECT_EQ(Prefs::GetInt("MoneyData_Value", 0), -30);
}

// Addition saturates instead of wrapping: 2147483600 + 1346 would be 2147484946, which is 1299
// above the largest int, so the balance stops at 2147483647. The lower limit works the same way.
TEST_F(MoneyManagerTest, ABalanceAtTheIntLimitsHoldsThereAndIsStoredSo) {
    struct Case {
        int stored, added, expected;
    };
    for (const Case& c : {Case{2147483600, 1346, INT32_MAX}, Case{INT32_MAX, 1, INT32_MAX},
                          Case{INT32_MIN, -1, INT32_MIN}, Case{-2147483600, -1346, INT32_MIN}}) {
        SCOPED_TRACE(std::to_string(c.stored) + " + " + std::to_string(c.added));
        Prefs::SetInt("MoneyData_Value", c.stored);
        Start();
        manager->AddMoney(c.added);
        EXPECT_EQ(money->Value(), c.expected);
        EXPECT_EQ(Prefs::GetInt("MoneyData_Value", 0), c.expected);
    }
}

TEST_F(MoneyManagerTest, SpendingTheWholeBalanceSucceedsAndMoreChangesNothing) {
    Prefs::SetInt("MoneyData_Value", 300);
    Start();
    EXPECT_FALSE(manager->HasMoneyThenSpend(301));
    EXPECT_EQ(money->Value(), 300);
    EXPECT_TRUE(journal.empty()) << "a refused spend notifies nobody";

    EXPECT_TRUE(manager->HasMoneyThenSpend(300));
    EXPECT_EQ(money->Value(), 0);
    EXPECT_EQ(Prefs::GetInt("MoneyData_Value", -1), 0);
    // A spend moves the display before it announces the amount, the reverse of AddMoney's order.
    EXPECT_EQ(journal, (std::vector<std::string>{"visual 0", "spent 300"}));
}

TEST_F(MoneyManagerTest, HasMoneyComparesTheBalanceAsAFloat) {
    Prefs::SetInt("MoneyData_Value", 100);
    Start();
    struct Case {
        float asked;
        bool has;
    };
    // 100.5 is the case that matters: cut down to an int it would be 100 and wrongly affordable.
    for (const Case c :
         {Case{0.0f, true}, Case{100.0f, true}, Case{100.5f, false}, Case{-5.0f, true}}) {
        SCOPED_TRACE(c.asked);
        EXPECT_EQ(manager->HasMoney(c.asked), c.has);
    }
    money->SetValue(0);
    EXPECT_TRUE(manager->HasMoney(0.0f)) << "nothing costs nothing even when broke";
}

TEST_F(MoneyManagerTest, WithoutAMoneyAssetEveryOperationLogsAndDoesNothing) {
    LogCapture log;
    auto* bare = GameObject::Create("Bare")->AddComponent<MoneyManager>();
    engine.RunFrame(1.0 / 60.0);
    bare->AddMoney(10);
    // Without an asset even a price of zero is refused, unlike with an empty balance.
    EXPECT_FALSE(bare->HasMoney(0.0f));
    EXPECT_FALSE(bare->HasMoneyThenSpend(0));
    EXPECT_FALSE(Prefs::HasKey("MoneyData_Value"));
    EXPECT_GE(log.Count(LogLevel::Error), 4u);
}

TEST(MoneyFormat, RoundToHundredSendsHalvesToTheEvenHundred) {
    struct Case {
        float in, out;
    };
    // The amount is divided by 100, rounded half to even and scaled back: 150 gives 1.5, then 2,
    // then 200, while 250 gives 2.5, then also 2, so 200 again.
    for (const Case c : {Case{149, 100}, Case{150, 200}, Case{250, 200}, Case{350, 400},
                         Case{50, 0}, Case{-150, -200}, Case{0, 0}}) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(MoneyManager::RoundToHundred(c.in), c.out);
    }
}

TEST(MoneyFormat, ConvertToStringKWritesThousandsWithAPoint) {
    struct Case {
        float in;
        const char* out;
    };
    // The thousandth is written with the digits it has and no fixed number of decimals, so 250
    // reads 0.25k. There is no larger suffix: 1234567 stays in thousands as 1234.567k.
    for (const Case c : {Case{1500, "1.5k"}, Case{0, "0k"}, Case{1000, "1k"}, Case{250, "0.25k"},
                         Case{1234567, "1234.567k"}, Case{-2000, "-2k"},
                         // the general format's exponent is upper case, as in every float text
                         Case{1.5e10f, "1.5E+07k"}, Case{0.01f, "1E-05k"}}) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(MoneyManager::ConvertToStringK(c.in), c.out);
    }
}

}  // namespace
}  // namespace em
