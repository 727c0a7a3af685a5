#include "track/ending_gain_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include <string>

#include "economy/money_manager.h"
#include "flow/game_controller.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A stored balance of 1000, a controller raising an in-level money item, and the end screen's
// gain manager measuring `PlayerMoney`.
class EndingGainTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Prefs::DeleteAll();
        Prefs::SetInt(MoneyManager::kMoneyKey, 1000);
        stored = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        stored->OnAssetEnable();
        levelMoney = test::MakeAsset<MoneyData>(test::UniqueKey("LevelMoney"));
        levelMoney->OnAssetEnable();
    }
    /// `same`: the controller raises the stored item itself (one money asset in the scene).
    void Start(bool same) {
        manager = GameObject::Create("Money")->AddComponent<MoneyManager>();
        manager->moneyData = stored.get();
        controller = GameObject::Create("Game")->AddComponent<GameController>();
        controller->_moneyData = same ? stored.get() : levelMoney.get();
        engine.RunFrame(kFrame);  // the manager loads the stored balance
        GameObject* o = GameObject::Create("EndScreen");
        gain = o->AddComponent<EndingGainManager>();
        gain->PlayerMoney = controller->_moneyData;
        gain->cashGainText = o->AddComponent<Text>();
        engine.RunFrame(kFrame);  // the level starts: its first frame takes the figure
    }

    Engine engine;
    std::unique_ptr<MoneyData> stored, levelMoney;
    MoneyManager* manager = nullptr;
    GameController* controller = nullptr;
    EndingGainManager* gain = nullptr;
};

TEST_F(EndingGainTest, TheStoredBalanceRisesByTheLevelsEarningsOnceInBothMoneySetUps) {
    for (bool same : {true, false}) {
        SCOPED_TRACE(same ? "one money asset" : "a separate in-level item");
        SetUp();
        Start(same);
        controller->AddMoney(250);  // gems
        controller->AddMoney(45);   // a shaft step
        EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), 1000) << "in-level money is not stored";
        gain->SetGain();
        EXPECT_EQ(gain->GainAmount(), 295);
        EXPECT_EQ(gain->cashGainText->text, "+295$");
        gain->Pay();
        EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), 1295);
        EXPECT_EQ(stored->Value(), 1295);
        EXPECT_FLOAT_EQ(stored->VisualValue(), 1295.0f);
        LogCapture log;
        gain->Pay();
        EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), 1295) << "paid once";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "paid already"));

        // The next level on the same end screen measures from its own start.
        gain->TakeStartMoney();
        controller->AddMoney(10);
        gain->SetGain();
        EXPECT_EQ(gain->GainAmount(), 10);
        gain->Pay();
        EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), 1305);
        Engine::Current().ResetScene("next");
    }
}

// A purse at or near the int limit: the gain shown is at most what was earned, never a wrapped
// figure, and the stored balance holds at the limit.
TEST_F(EndingGainTest, AtTheMoneyCapTheGainIsNeverMoreThanWasEarned) {
    for (bool same : {true, false}) {
        for (const int balance : {INT_MAX, INT_MAX - 100}) {
            SCOPED_TRACE(std::to_string(balance) + (same ? " one money asset" : " separate"));
            SetUp();
            Prefs::SetInt(MoneyManager::kMoneyKey, balance);
            Start(same);
            if (!same) {
                levelMoney->SetValue(balance);
                levelMoney->SetVisualValue(static_cast<float>(balance));
                gain->TakeStartMoney();
            }
            controller->AddMoney(500);
            gain->SetGain();
            EXPECT_GE(gain->GainAmount(), 0);
            EXPECT_LE(gain->GainAmount(), 500);
            gain->Pay();
            EXPECT_EQ(Prefs::GetInt(MoneyManager::kMoneyKey), INT_MAX);
            Engine::Current().ResetScene("next");
        }
    }
}

TEST_F(EndingGainTest, TheGainLabelShowsAPlusThenTheCompactAmount) {
    Start(false);
    struct Case {
        int earned;
        const char* text;
    };
    for (const Case& c : {Case{0, "+0$"}, Case{-5, "+-5$"}, Case{1250, "+1.2K$"}}) {
        SCOPED_TRACE(c.earned);
        gain->TakeStartMoney();
        controller->AddMoney(c.earned);
        gain->SetGain();
        EXPECT_EQ(gain->cashGainText->text, c.text);
        gain->Pay();  // Next: the following level measures from its own start
    }
}

}  // namespace
}  // namespace em
