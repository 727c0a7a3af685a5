/*
 * Checks the tutorial prompts: a gesture panel faded through its canvas group, and a message box
 * with an animator of its own. Both animators use a controller built here, in which each trigger
 * leads to a state of the same name, so the current state tells which trigger was fired last. The
 * Prompts struct builds the objects inactive, connects them to the manager and wakes them
 * together. Tests then call the manager, run frames up to a chosen time and read alpha, text and
 * animator state.
 */
#include "flow/tutorial_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/anim/animator_controller.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/ui/ui.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Every trigger the manager fires leads from the default state "Idle" to a state of its name.
std::unique_ptr<AnimatorController> TriggerController() {
    auto c = std::make_unique<AnimatorController>();
    AnimatorState idle;
    idle.name = "Idle";
    c->states = {idle};
    for (const char* name :
         {"swipeUp", "swipeRight", "tapTap", "hold", "holdOrTap", "showMessage", "hideMessage"}) {
        AnimatorParameter p;
        p.name = name;
        p.kind = AnimatorParameterKind::Trigger;
        c->parameters.push_back(p);
        AnimatorState s;
        s.name = name;
        c->states.push_back(s);
        AnimatorTransition t;
        // Starting from any state lets a test fire one trigger after another without going back to
        // Idle.
        t.from = kAnyState;
        t.to = name;
        t.conditions = {{name, AnimatorConditionMode::If, 0.0f}};
        c->transitions.push_back(t);
    }
    // Linking comes last, once the states and parameters that the transitions name have been
    // added. An empty result means it found nothing to complain about.
    EXPECT_TRUE(c->Link().empty());
    return c;
}

struct Prompts {
    // Declared before the engine and so destroyed after it, because the animators are given a raw
    // pointer to this controller.
    std::unique_ptr<AnimatorController> controller = TriggerController();
    Engine engine;
    TutorialManager* manager = nullptr;
    CanvasGroup* group = nullptr;
    Text* caption = nullptr;
    Text* message = nullptr;
    Animator* gestures = nullptr;
    Animator* messages = nullptr;
    GameObject* background = nullptr;
    double time = 0.0;

    Prompts() {
        GameObject* root = GameObject::Create("Tutorial");
        root->SetActive(false);
        root->AddComponent<Canvas>();
        GameObject* panel = GameObject::Create("Gestures", &root->GetTransform());
        group = panel->AddComponent<CanvasGroup>();
        // A visible starting value, so that an alpha of 0 after waking shows that the manager set
        // it.
        group->alpha = 0.7f;
        gestures = panel->AddComponent<Animator>();
        gestures->controller = controller.get();
        caption = GameObject::Create("Caption", &panel->GetTransform())->AddComponent<Text>();
        GameObject* box = GameObject::Create("Messages", &root->GetTransform());
        messages = box->AddComponent<Animator>();
        messages->controller = controller.get();
        background = GameObject::Create("Background", &box->GetTransform());
        message = GameObject::Create("Message", &box->GetTransform())->AddComponent<Text>();
        manager = root->AddComponent<TutorialManager>();
        manager->gesturesAnimator = gestures;
        manager->customMessageAnimator = messages;
        manager->gesturesText = caption;
        manager->messageText = message;
        manager->gesturesCanvasGroup = group;
        manager->customMessageParentBG = background;
        // Waking has to wait until the manager's fields are filled, since it hides the panel and
        // the message through them.
        root->SetActive(true);
    }
    void RunTo(double t) {
        // The time is absolute, counted from construction, and the margin keeps rounding in the
        // sum from adding a frame.
        while (time < t - 1e-9) {
            engine.RunFrame(kFrame);
            time += kFrame;
        }
    }
    std::string Gesture() const { return std::string(gestures->CurrentStateName()); }
};

using Phase = TutorialManager::TutorialPhases;

TEST(TutorialManager, WakeHidesTheGesturePanelAndTheMessage) {
    Prompts p;
    EXPECT_EQ(p.group->alpha, 0.0f);
    EXPECT_FALSE(p.messages->Enabled());
    EXPECT_FALSE(p.background->ActiveSelf());
    EXPECT_EQ(TutorialManager::Instance(), p.manager);
}

TEST(TutorialManager, EachPhaseFiresItsTriggerAndAnEmptyCaptionReadsSwipeUp) {
    struct Case {
        Phase phase;
        const char* state;
    };
    // The 9 is not one of the phases listed before it and is expected to fall back to swipeUp. It
    // comes last, when the animator is in holdOrTap, so the state has to change for the check to
    // pass.
    const Case cases[] = {{Phase::SWIPE_UP, "swipeUp"},      {Phase::SWIPE_RIGHT, "swipeRight"},
                          {Phase::TAP_TAP, "tapTap"},        {Phase::HOLD, "hold"},
                          {Phase::HOLD_OR_TAP, "holdOrTap"}, {static_cast<Phase>(9), "swipeUp"}};
    Prompts p;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        p.manager->ToggleGestureTutorial(c.phase, true, 0.0f, 0.0f, "");
        EXPECT_EQ(p.caption->text, "SWIPE UP !") << "whatever the phase";
        EXPECT_EQ(p.group->alpha, 1.0f) << "a fade of 0 jumps to the target";
        // The trigger is set in the call, but the animator needs frames to act on it.
        p.RunTo(p.time + 2 * kFrame);
        EXPECT_EQ(p.Gesture(), c.state);
    }
    p.manager->ToggleGestureTutorial(Phase::HOLD, true, 0.0f, 0.0f, "HOLD IT");
    EXPECT_EQ(p.caption->text, "HOLD IT");
}

TEST(TutorialManager, FadesLerpOverTheirDurationFromTheCurrentAlpha) {
    Prompts p;
    p.manager->ToggleGestureTutorial(Phase::SWIPE_UP, true, 0.5f, 0.0f, "");
    // Half of the 0.5 s fade gives alpha 0.5. The tolerance of 0.05 corresponds to 0.025 s, or one
    // and a half frames.
    p.RunTo(0.25);
    EXPECT_NEAR(p.group->alpha, 0.5f, 0.05f);
    p.RunTo(0.55);
    EXPECT_EQ(p.group->alpha, 1.0f);
    p.manager->ToggleGestureTutorial(Phase::SWIPE_UP, false, 1.0f, 0.0f, "");
    // The fade-out began at 0.55 s and lasts 1.0 s, so 0.5 s later alpha is again about 0.5.
    p.RunTo(1.05);
    EXPECT_NEAR(p.group->alpha, 0.5f, 0.05f);
}

// The delay rules: an undelayed call cancels what is pending; a delayed call cancels the others
// only when its own wait ends, so the earliest of two delayed calls wins.
TEST(TutorialManager, DelaysAndCancellation) {
    {
        SCOPED_TRACE("show HOLD after 1 s, hide at once 0.5 s later");
        Prompts p;
        p.manager->ToggleGestureTutorial(Phase::HOLD, true, 0.2f, 1.0f, "");
        p.RunTo(0.5);
        p.manager->ToggleGestureTutorial(Phase::HOLD, false, 0.2f, 0.0f, "");
        // The show was due at 1.0 s, so running to 2.0 s would reveal it had the hide not
        // cancelled it. The caption stays empty too, as a delayed call writes its text only when
        // the wait ends.
        p.RunTo(2.0);
        EXPECT_EQ(p.group->alpha, 0.0f);
        EXPECT_EQ(p.Gesture(), "Idle") << "the show never happened";
        EXPECT_EQ(p.caption->text, "");
    }
    {
        SCOPED_TRACE("show after 1 s, show again after 2 s");
        Prompts p;
        p.manager->ToggleGestureTutorial(Phase::TAP_TAP, true, 0.0f, 1.0f, "first");
        p.manager->ToggleGestureTutorial(Phase::HOLD, true, 0.0f, 2.0f, "second");
        p.RunTo(0.95);
        EXPECT_EQ(p.caption->text, "");
        p.RunTo(1.05);
        EXPECT_EQ(p.caption->text, "first");
        // Past the 2.0 s at which the second call was due.
        p.RunTo(2.5);
        EXPECT_EQ(p.caption->text, "first") << "the 2 s call was cancelled at 1 s";
        EXPECT_EQ(p.Gesture(), "tapTap");
    }
}

TEST(TutorialManager, AMessageShownTwiceOnlyChangesItsText) {
    Prompts p;
    p.manager->SimpleMessage(true, "A", 0.0f);
    EXPECT_TRUE(p.messages->Enabled());
    EXPECT_EQ(p.message->text, "A");
    p.RunTo(0.1);
    EXPECT_EQ(std::string(p.messages->CurrentStateName()), "showMessage");
    p.background->SetActive(true);  // what the show animation does
    // Moving the animator off showMessage by hand makes a second show trigger visible, since it
    // would lead back there.
    p.messages->Play("Idle");
    p.manager->SimpleMessage(true, "B", 0.0f);
    EXPECT_EQ(p.message->text, "B");
    p.RunTo(0.2);
    EXPECT_EQ(std::string(p.messages->CurrentStateName()), "Idle") << "not animated in again";
    p.manager->SimpleMessage(false, "", 0.5f);
    // The hide was requested at 0.2 s with a 0.5 s delay and is due at 0.7 s, between the two
    // times checked.
    p.RunTo(0.65);
    EXPECT_EQ(std::string(p.messages->CurrentStateName()), "Idle");
    p.RunTo(0.8);
    EXPECT_EQ(std::string(p.messages->CurrentStateName()), "hideMessage");
}

TEST(TutorialTriggerExample, OkayTwiceFadesInAfterASecondThenOutAtOnce) {
    Prompts p;
    auto* example = GameObject::Create("Example")->AddComponent<TutorialTriggerExample>();
    example->OKAY();
    EXPECT_TRUE(example->check);
    // The fade-in begins after 1.0 s and lasts 0.5 s: still 0 at 0.95 s, half done at 1.25 s and
    // complete by 1.6 s.
    p.RunTo(0.95);
    EXPECT_EQ(p.group->alpha, 0.0f);
    p.RunTo(1.25);
    EXPECT_NEAR(p.group->alpha, 0.5f, 0.1f) << "half-way through the 0.5 s fade";
    EXPECT_EQ(p.caption->text, "OMG !");
    p.RunTo(1.6);
    EXPECT_EQ(p.group->alpha, 1.0f);
    example->OKAY();
    EXPECT_FALSE(example->check);
    p.RunTo(1.75);
    // 0.15 s after the second call alpha is near 0.4, which fits a fade of 0.25 s: 1 - 0.15 / 0.25
    // = 0.4. At 1.9 s, 0.3 s after the call, it has ended.
    EXPECT_NEAR(p.group->alpha, 0.4f, 0.1f);
    p.RunTo(1.9);
    EXPECT_EQ(p.group->alpha, 0.0f);
}

}  // namespace
}  // namespace em
