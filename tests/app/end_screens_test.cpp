// The win screen's breakdown on a small scene of its own: the level's gain measured by the
// gain manager, split into gems and shaft, counted up by two counting labels, and the total
// under them reading their sum.

#include "app/end_screens.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/item_data.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/ui/text.h"
#include "track/ending_gain_manager.h"
#include "ui/data_text.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kCount = 0.8f;  // seconds each label counts

struct WinScreen {
    std::unique_ptr<MoneyData> money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
    Engine engine;
    EndingGainManager* gain = nullptr;
    WinBreakdown* win = nullptr;
    IntDataText *gems = nullptr, *shaft = nullptr, *total = nullptr;

    WinScreen() {
        money->OnAssetEnable();
        money->SetValue(100);
        gems = Label("Gems");
        shaft = Label("Shaft");
        total = Label("Total");
        GameObject* ending = GameObject::Create("Ending");
        ending->SetActive(false);
        gain = ending->AddComponent<EndingGainManager>();
        gain->PlayerMoney = money.get();
        win = ending->AddComponent<WinBreakdown>();
        win->money = money.get();
        win->gain = gain;
        win->gemsText = gems;
        win->shaftText = shaft;
        win->totalText = total;
        ending->SetActive(true);
        engine.RunFrame(kFrame);
    }
    IntDataText* Label(const char* name) {
        GameObject* o = GameObject::Create(name);
        o->SetActive(false);
        o->AddComponent<Text>();
        auto* l = o->AddComponent<IntDataText>();
        l->Format = "+{0}$";
        l->compact = true;
        l->animate = true;
        l->animateDuration = kCount;
        l->realTime = true;
        o->SetActive(true);
        return l;
    }
    /// A level that earned `gemPay` on the way and `shaftPay` in the shaft, won.
    void Win(int gemPay, int shaftPay) {
        gain->TakeStartMoney();
        money->SetValue(money->Value() + gemPay);
        win->TakeShaftStart();
        money->SetValue(money->Value() + shaftPay);
        gain->SetGain();
        win->Show();
    }
    static std::string TextOf(const IntDataText* l) {
        return l->GetGameObject().GetComponent<Text>()->text;
    }
    /// Runs frames for `s` seconds; after each, the total reads the sum of the rows shown.
    void Seconds(double s) {
        for (double t = 0.0; t < s - 1e-9; t += kFrame) {
            engine.RunFrame(kFrame);
            ASSERT_EQ(total->GetCurrentValue(), gems->GetCurrentValue() + shaft->GetCurrentValue())
                << TextOf(gems) << " + " << TextOf(shaft) << " read as " << TextOf(total);
        }
    }
};

TEST(WinBreakdown, TheRowsCountTogetherAndTheTotalWithThemEvenWithGameTimeStopped) {
    WinScreen w;
    Time::SetTimeScale(0.0f);  // a slow-motion beat or a pause must not hold the screen
    w.Win(300, 150);
    EXPECT_EQ(w.win->Gems(), 300);
    EXPECT_EQ(w.win->Shaft(), 150);
    EXPECT_EQ(w.win->Total(), 450);
    for (const IntDataText* l : {w.gems, w.shaft, w.total})
        EXPECT_EQ(WinScreen::TextOf(l), "+0$") << "every figure starts from 0";

    // A "+0$" total under rows counting up would read as nothing earned.
    w.Seconds(kCount * 0.5);
    EXPECT_GT(w.gems->GetCurrentValue(), 0);
    EXPECT_GT(w.shaft->GetCurrentValue(), 0);
    EXPECT_GT(w.total->GetCurrentValue(), 0);
    EXPECT_LT(w.total->GetCurrentValue(), 450);
    EXPECT_FALSE(w.win->Done());

    w.Seconds(kCount * 0.5 + kFrame);
    EXPECT_TRUE(w.win->Done()) << "the total ends with the rows";
    EXPECT_EQ(WinScreen::TextOf(w.gems), "+300$");
    EXPECT_EQ(WinScreen::TextOf(w.shaft), "+150$");
    EXPECT_EQ(WinScreen::TextOf(w.total), "+450$");
    EXPECT_EQ(w.total->GetCurrentValue(), w.gain->GainAmount());
}

// A gem still flying when the level is won pays on landing: the gain the level stores grows,
// and the gems row counts on to it, the total with it.
TEST(WinBreakdown, MoneyLandingWhileTheScreenShowsIsCountedIn) {
    for (const double landsAt : {0.3, 1.2, 2.5}) {  // seconds after the screen came up
        SCOPED_TRACE(landsAt);
        WinScreen w;
        w.Win(300, 150);
        w.Seconds(landsAt);
        w.money->SetValue(w.money->Value() + 50);
        w.Seconds(kFrame);
        EXPECT_FALSE(w.win->Done()) << "the gems row counts on";
        w.Seconds(kCount + 0.1);
        EXPECT_TRUE(w.win->Done());
        EXPECT_EQ(w.win->Total(), 500);
        EXPECT_EQ(w.win->Gems() + w.win->Shaft(), 500);
        EXPECT_EQ(WinScreen::TextOf(w.gems), "+350$");
        EXPECT_EQ(WinScreen::TextOf(w.shaft), "+150$");
        EXPECT_EQ(WinScreen::TextOf(w.total), "+500$");
    }
}

TEST(WinBreakdown, ALevelThatEarnedNothingShowsZerosAndIsDoneAtOnce) {
    WinScreen w;
    w.Win(0, 0);
    EXPECT_TRUE(w.win->Done());
    for (const IntDataText* l : {w.gems, w.shaft, w.total})
        EXPECT_EQ(WinScreen::TextOf(l), "+0$");
}

}  // namespace
}  // namespace em
