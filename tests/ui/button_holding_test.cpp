/*
 * Plays finger gestures on a ButtonHolding through real engine frames and checks three things: the
 * order of its callbacks, the scale of its object and the raycast flag of its image. The fixture
 * builds the scene with the button inactive, so a test can set fields first and then wake it with
 * Start(). From there each test posts finger events, runs frames so that the button can react, and
 * compares the journal that the listeners fill.
 */
#include "ui/button_holding.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui_test_support.h"
#include "ui/button_animations.h"

namespace em {
namespace {

using test::FingerInput;
using test::kFrame;

// A 200x100 button with its lower-left corner at (100, 100) on a 1000x500 screen, one canvas
// unit per pixel; its callbacks write "down", "up" and "click" into a journal.
class HoldButton : public ::testing::Test {
  protected:
    HoldButton() {
        engine.SetInputSource(&finger);
        engine.GetInput().screenSize = {1000, 500};
        GameObject::Create("EventSystem")->AddComponent<EventSystem>();
        Canvas* canvas = test::MakeCanvas("Canvas");
        image = test::MakeImage("Button", canvas->GetTransform(), test::At({100, 100}, {200, 100}));
        object = &image->GetGameObject();
        // Inactive while the component is added, so it wakes only in Start(), after the test has
        // set its fields and its data.
        object->SetActive(false);
        button = object->AddComponent<ButtonHolding>();
        button->onDownEvent.AddListener([this] { journal.push_back("down"); });
        button->onUpEvent.AddListener([this] { journal.push_back("up"); });
        button->onClickEvent.AddListener([this] { journal.push_back("click"); });
        // One hump: 0 at time 0, 1 at 0.5 and 0 again at 1. It ends on the value it starts from,
        // so it can repeat without a jump.
        anims.loopCurve = AnimationCurve(
            {{0.0f, 0.0f, 2.0f, 2.0f}, {0.5f, 1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, -2.0f, -2.0f}});
    }
    // The data goes in before activation, so the button has it when it wakes; false wakes it with
    // none.
    void Start(bool withData = true) {
        button->data = withData ? &anims : nullptr;
        object->SetActive(true);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    float Scale() const { return object->GetTransform().LocalScale().x; }

    // The button covers x 100 to 300 and y 100 to 200, so kOn lies inside it and kOff outside on
    // both axes.
    static constexpr glm::vec2 kOn{150, 150};
    static constexpr glm::vec2 kOff{600, 400};

    // Declared before the engine: tearing the scene down still reports to them.
    ButtonAnimations anims;
    std::vector<std::string> journal;
    FingerInput finger;
    Engine engine;
    Image* image = nullptr;
    GameObject* object = nullptr;
    ButtonHolding* button = nullptr;
};

TEST_F(HoldButton, ATapReportsDownUpClickAndScalesUpAndBack) {
    Start();
    finger.Down(kOn);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
    Frames(10);
    EXPECT_NEAR(Scale(), 1.1f, 1e-4f) << "pressed: S x 1.1";
    EXPECT_TRUE(button->AlreadyDown());
    finger.Up(kOn);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "click"}));
    Frames(10);
    EXPECT_NEAR(Scale(), 1.0f, 1e-4f) << "released: back to S";
    EXPECT_FALSE(button->AlreadyDown());
    // The idle pulse takes over again: after its interval of rest it swings between S/1.1 and
    // S x 1.1.
    float lo = 10, hi = 0;
    // lo and hi start outside the range of the pulse, so the first sample replaces both. The 150
    // frames have to cover the rest and a full swing, and the tolerance is wide because no frame
    // need land exactly on a peak.
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        lo = std::min(lo, Scale());
        hi = std::max(hi, Scale());
    }
    EXPECT_NEAR(lo, 1.0f / 1.1f, 0.01f);
    EXPECT_NEAR(hi, 1.1f, 0.01f);
}

TEST_F(HoldButton, HoldingReportsDownOnceAndUpOnlyAtTheRelease) {
    Start();
    finger.Down(kOn);
    Frames(60);
    // (170, 160) is still inside the button, so neither the move nor the 120 frames of holding may
    // add to the journal.
    finger.Move(kOn + glm::vec2(20, 10));
    Frames(60);
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
    finger.Up(kOn);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "click"}));
}

TEST_F(HoldButton, SlidingOffReleasesAtTheEdgeAndTheLaterReleaseDoesNothing) {
    Start();
    finger.Down(kOn);
    Frames(2);
    // The finger stays down here: leaving the button is enough for "up", and the press is over
    // before the real release comes.
    finger.Move(kOff);
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
    finger.Up(kOff);
    Frames(2);
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"})) << "no second up, no click";
}

TEST_F(HoldButton, InAScrollViewMoreThanFiftyPixelsEndsThePressAndTouchesComeBack) {
    struct Case {
        float move;
        bool block;
        bool endsPress;
    };
    // 51 and 50 sit on either side of the limit, and exactly 50 keeps the press. The third case
    // repeats the long drag with the block on, which delays the return of the touches.
    const Case cases[] = {{51, false, true}, {50, false, false}, {51, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.move << " px, block " << c.block);
        journal.clear();
        button->onScrollRect = true;
        button->blockRaycastingAfterClick = c.block;
        // Only the first case wakes the button; the later ones change the fields of a button that
        // is already running.
        if (!object->ActiveSelf()) Start();
        finger.Down(kOn);
        Frames(1);
        // The final offset is a 3-4-5 triangle: for 51 it is (40.8, 30.6), whose length is 51
        // though neither axis passes 50. It ends at (190.8, 180.6), inside the button, so the
        // distance ends the press and not the edge.
        finger.Move(kOn + glm::vec2(0, c.move * 0.6f));  // inside the button either way
        finger.Move(kOn + glm::vec2(c.move * 0.8f, c.move * 0.6f));
        Frames(1);
        if (!c.endsPress) {
            EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
            EXPECT_TRUE(image->raycastTarget);
            finger.Up(kOn);
            Frames(1);
            EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "click"}));
            continue;
        }
        EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"}));
        EXPECT_FALSE(image->raycastTarget) << "the scroll view takes the touches";
        Frames(30);
        EXPECT_FALSE(image->raycastTarget) << "still off while the finger drags";
        finger.Up(kOn);
        Frames(2);
        EXPECT_EQ(journal, (std::vector<std::string>{"down", "up"})) << "no click";
        if (c.block) {
            EXPECT_FALSE(image->raycastTarget) << "the block counts down from the drag-out";
            // Together with the frames above this makes more than 70 since the drag-out, past the
            // 60 that one second takes.
            Frames(40);  // the block of 1 s began 32 frames ago
        }
        EXPECT_TRUE(image->raycastTarget) << "a released finger gives the button back";
    }
}

TEST_F(HoldButton, BlockingIgnoresASecondTapWithinTheDelay) {
    button->blockRaycastingAfterClick = true;
    Start();
    const auto tap = [&] {
        finger.Down(kOn);
        Frames(1);
        finger.Up(kOn);
        Frames(1);
    };
    tap();
    Frames(30);
    tap();  // 0.5 s later: ignored
    EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "click"}));
    // Just over 40 frames separate the ignored tap from the next one, less than the one-second
    // delay. The third tap is therefore taken only if the ignored one did not start the delay
    // afresh.
    Frames(40);
    tap();
    EXPECT_EQ(journal.size(), 6u) << "taken again after the delay";
}

TEST_F(HoldButton, DisablingDuringTheBlockDoesNotLeaveTheButtonDeaf) {
    button->blockRaycastingAfterClick = true;
    Start();
    finger.Down(kOn);
    Frames(1);
    finger.Up(kOn);
    Frames(1);
    ASSERT_FALSE(image->raycastTarget);
    // The block still has most of its second to run. Disabling must give the raycasts back within
    // the call, since no frame runs before the check, and enabling must not bring the block back.
    button->SetEnabled(false);
    EXPECT_TRUE(image->raycastTarget);
    button->SetEnabled(true);
    journal.clear();
    finger.Down(kOn);
    Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"down"}));
}

TEST_F(HoldButton, AnimationSettingsChangeOnlyTheScale) {
    struct Case {
        const char* name;
        bool withData, inputAnim;
        ButtonAnimations::ScaleWay way;
        float strength;
        float pressed;  // scale 10 frames into a press (0: the pulse runs on, not checked)
    };
    // Decrease aims at the rest scale divided by the strength, 1 / 1.1 = 0.909. With strength 0
    // that division has no finite result, so the button is expected to stay at 1 and log a
    // warning.
    const Case cases[] = {
        {"decrease", true, true, ButtonAnimations::ScaleWay::Decrease, 1.1f, 1.0f / 1.1f},
        {"no input animation", true, false, ButtonAnimations::ScaleWay::Increase, 1.1f, 0.0f},
        {"no data", false, true, ButtonAnimations::ScaleWay::Increase, 1.1f, 1.0f},
        {"strength 0", true, true, ButtonAnimations::ScaleWay::Decrease, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        anims.inputAnim = c.inputAnim;
        anims.scaleWay = c.way;
        anims.animStrength = c.strength;
        journal.clear();
        // Created before the button wakes, so a warning given during waking is caught too, and
        // made anew for each case.
        LogCapture log;
        // The previous case leaves the object active and perhaps scaled, so it is put to sleep and
        // back to scale 1 before it wakes with the new settings.
        object->SetActive(false);
        object->GetTransform().SetLocalScale(glm::vec3(1.0f));
        Start(c.withData);
        finger.Down(kOn);
        Frames(10);
        if (c.pressed > 0) {
            EXPECT_NEAR(Scale(), c.pressed, 1e-4f);
        }
        EXPECT_TRUE(std::isfinite(Scale()));
        if (!c.inputAnim) {
            const float before = Scale();
            Frames(60);
            EXPECT_NE(Scale(), before) << "the idle pulse keeps running through the press";
        }
        finger.Up(kOn);
        Frames(10);
        EXPECT_EQ(journal, (std::vector<std::string>{"down", "up", "click"}));
        if (c.strength <= 0) {
            EXPECT_TRUE(log.Contains(LogLevel::Warning, "animStrength"));
        }
    }
}

TEST_F(HoldButton, DisablingReturnsToRestAtOnce) {
    Start();
    finger.Down(kOn);
    Frames(5);
    button->SetEnabled(false);
    // No frame runs after the disabling, so the call itself has to restore the scale, exactly and
    // not through a tween.
    EXPECT_EQ(Scale(), 1.0f);
    EXPECT_FALSE(button->AlreadyDown());
    EXPECT_FALSE(button->CurrentTween().IsActive());
}

}  // namespace
}  // namespace em
