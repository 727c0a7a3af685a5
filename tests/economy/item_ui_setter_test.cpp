/*
 * Sets an item's displayed amount and checks what a label component makes of it: the text, the
 * remembered figure and a brief scale punch. The fixture holds a fresh item and a bare label;
 * MakeSetter joins the two, and each SetVisualValue then reaches the label without a frame being
 * run. Frames are needed only for the punch, which Punch() plays out and measures. The later tests
 * cover a counting listener, a disabled setter, one with no item and one whose item is destroyed
 * first.
 */
#include "economy/item_ui_setter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class ItemUISetterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        item = test::MakeAsset<MoneyData>(test::UniqueKey("Coins"));
        item->OnAssetEnable();
        label = GameObject::Create("Counter")->AddComponent<Text>();
    }
    /// A setter showing `item` on `label`, woken and enabled.
    ItemUISetter* MakeSetter(bool principal = true) {
        GameObject* o = GameObject::Create("Setter");
        o->SetActive(false);  // fields first, then the wake
        auto* s = o->AddComponent<ItemUISetter>();
        s->principalUISetter = principal;
        s->itemData = item.get();
        s->valueText = label;
        o->SetActive(true);
        return s;
    }
    /// Lets the running punch finish and returns the largest deviation from a scale of 1 it
    /// made, with its sign (0 when nothing punched).
    float Punch() {
        // Samples 30 frames, half a second, so a punch must be over by then for the next step to
        // start from rest. Comparing magnitudes keeps the main swing and its direction: after
        // -0.2, a rebound of 0.05 does not replace it.
        float extreme = 0.0f;
        for (int i = 0; i < 30; ++i) {
            engine.RunFrame(kFrame);
            const float d = label->GetTransform().LocalScale().x - 1.0f;
            if (std::abs(d) > std::abs(extreme)) extreme = d;
        }
        return extreme;
    }

    // Members are destroyed in reverse order, so the item declared above the engine outlives it
    // and whatever its scene still holds.
    std::unique_ptr<MoneyData> item;
    Engine engine;
    Text* label = nullptr;
};

TEST_F(ItemUISetterTest, WakeClaimsThePrincipalLabelAndShowsTheDisplayedAmount) {
    // The amount is set before any setter exists, so the text below can only come from the wake
    // reading the item, not from a change notice.
    item->SetVisualValue(1250.0f);
    ItemUISetter* s = MakeSetter();
    EXPECT_EQ(item->GetItemUISetter(), s);
    EXPECT_EQ(label->text, "1.2K");
    EXPECT_GT(Punch(), 0.0f) << "the first figure above the starting 0 punches up";

    ItemUISetter* second = MakeSetter();
    EXPECT_EQ(item->GetItemUISetter(), second) << "the last principal label to wake wins";
    MakeSetter(false);
    EXPECT_EQ(item->GetItemUISetter(), second) << "a secondary label claims nothing";
}

TEST_F(ItemUISetterTest, RisesPunchOutwardFallsInwardAndRepeatsDoNotPunch) {
    ItemUISetter* s = MakeSetter();
    struct Step {
        float value;
        const char* text;
        float punch;  // the punch amplitude the label was asked for
    };
    // The rows run in order on one setter, each judged against the one before: 1300 after 1250
    // rises, 1100 after 1300 falls, and the second 1100 changes nothing.
    const Step steps[] = {{1250, "1.2K", 0.4f},
                          {1300, "1.3K", 0.4f},
                          {1100, "1.1K", -0.25f},
                          {1100, "1.1K", 0.0f},
                          {0, "0", -0.25f}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.value);
        item->SetVisualValue(step.value);
        EXPECT_EQ(label->text, step.text);
        EXPECT_FLOAT_EQ(s->LastValue(), step.value);
        // Checked before Punch(), which runs the tween to its end.
        EXPECT_EQ(s->CurrentTween().IsActive(), step.punch != 0.0f);
        const float seen = Punch();
        if (step.punch == 0.0f) {
            EXPECT_FLOAT_EQ(seen, 0.0f);
        } else {
            // The product is positive only when both signs agree: -0.2 × -0.25 = 0.05 passes,
            // while a swing the wrong way or no movement fails.
            EXPECT_GT(seen * step.punch, 0.0f) << "punches the right way";
            EXPECT_LE(std::abs(seen), std::abs(step.punch) + 1e-4f);
        }
        EXPECT_NEAR(label->GetTransform().LocalScale().x, 1.0f, 1e-4f) << "settles at rest";
    }
}

TEST_F(ItemUISetterTest, AQuickSecondChangeRestartsThePunchFromRest) {
    MakeSetter();
    item->SetVisualValue(100.0f);
    engine.RunFrame(0.05);  // mid-punch: the label is swollen
    // Without this the check for a scale of 1 below would also pass on a label that never moved.
    // No frame runs in between, so the change itself must reset the scale.
    ASSERT_NE(label->GetTransform().LocalScale().x, 1.0f);
    item->SetVisualValue(50.0f);
    EXPECT_FLOAT_EQ(label->GetTransform().LocalScale().x, 1.0f);
    EXPECT_LT(Punch(), 0.0f);
}

// Wired to a counting label, the setter hands over whole figures and leaves the text to it.
TEST_F(ItemUISetterTest, AWiredCounterIsHandedEachFigureAndTheTextIsLeftToIt) {
    std::vector<int> handed;
    GameObject* o = GameObject::Create("Setter");
    o->SetActive(false);
    auto* s = o->AddComponent<ItemUISetter>();
    s->itemData = item.get();
    s->valueText = label;
    // Added while the object is inactive, so the figure handed over by the wake is recorded too.
    s->onFigure.AddListener([&](int v) { handed.push_back(v); });
    label->text = "counted elsewhere";
    item->SetVisualValue(1250.0f);
    o->SetActive(true);
    item->SetVisualValue(1299.6f);
    item->SetVisualValue(3.0e10f);  // beyond an int: the largest figure, not a wrapped one
    // 1250 comes from the wake, 1299.6 is rounded to 1300, and 3.0e10 is held at the top of the
    // int range.
    EXPECT_EQ(handed, (std::vector<int>{1250, 1300, 2147483647}));
    EXPECT_EQ(label->text, "counted elsewhere");
    EXPECT_GT(Punch(), 0.0f) << "the label still punches";
}

TEST_F(ItemUISetterTest, ADisabledLabelIgnoresChangesUntilTheNextOne) {
    ItemUISetter* s = MakeSetter();
    s->SetEnabled(false);
    item->SetVisualValue(5000.0f);
    EXPECT_EQ(label->text, "0");
    s->SetEnabled(true);
    EXPECT_EQ(label->text, "0") << "enabling alone does not refresh";
    item->SetVisualValue(6000.0f);
    EXPECT_EQ(label->text, "6K");
}

TEST_F(ItemUISetterTest, ALabelWithoutAnItemLogsAndKeepsItsText) {
    LogCapture log;
    label->text = "authored";
    GameObject* o = GameObject::Create("Lonely");
    // The object is active here, so the component wakes inside AddComponent with no item set; the
    // log capture has to exist before that.
    auto* s = o->AddComponent<ItemUISetter>();
    s->valueText = label;
    EXPECT_EQ(label->text, "authored");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "itemData"));
}

TEST_F(ItemUISetterTest, ALabelOutlivingItsItemUnsubscribesSafely) {
    ItemUISetter* s = MakeSetter();
    // Destroyed while the setter is still enabled, so the disable below has to unsubscribe with
    // the item already gone. Getting through that call is the whole check.
    item.reset();  // content unloaded before the scene
    s->SetEnabled(false);
    SUCCEED();
}

}  // namespace
}  // namespace em
