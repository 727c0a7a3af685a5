/*
 * Drives two panels, a gesture prompt with a caption and a message box, each through an Animator
 * that is rebound and then given one trigger. ToggleGestureTutorial and SimpleMessage act at once
 * or, with a delay above zero, start a sequence that waits and then calls the same worker. Gesture
 * stops all sequences of this component before it starts its fade, so it also drops a message
 * still waiting; Message stops nothing. TutorialTriggerExample uses the singleton to switch a
 * prompt on and off.
 */
#include "flow/tutorial_manager.h"

#include <glm/glm.hpp>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace em {

void TutorialManager::Reflect(TypeBuilder<TutorialManager>& t) {
    t.Field("gesturesAnimator", &TutorialManager::gesturesAnimator)
        .Field("customMessageAnimator", &TutorialManager::customMessageAnimator)
        .Field("gesturesText", &TutorialManager::gesturesText)
        .Field("messageText", &TutorialManager::messageText)
        .Field("gesturesCanvasGroup", &TutorialManager::gesturesCanvasGroup)
        .Field("customMessageParentBG", &TutorialManager::customMessageParentBG);
}

int TutorialManager::TriggerOf(TutorialPhases phase) {
    switch (phase) {
        case TutorialPhases::SWIPE_RIGHT:
            return swipeRightHash;
        case TutorialPhases::TAP_TAP:
            return tapTapHash;
        case TutorialPhases::HOLD:
            return holdHash;
        case TutorialPhases::HOLD_OR_TAP:
            return holdOrTapHash;
        // A phase added to the enum plays the swipe-up gesture until it gets a case above.
        default:
            return swipeUpHash;
    }
}

void TutorialManager::OnWake() {
    alphaTarget = 0.0f;
    if (CanvasGroup* g = gesturesCanvasGroup.Get()) g->alpha = 0.0f;
    // The message animator stays off until the first SimpleMessage call enables it.
    if (Animator* a = customMessageAnimator.Get()) a->SetEnabled(false);
    if (GameObject* bg = customMessageParentBG.Get()) bg->SetActive(false);
}

// ---------------------------------------------------------------------------------------------
// Gesture prompts
// ---------------------------------------------------------------------------------------------

void TutorialManager::ToggleGestureTutorial(TutorialPhases tutorialPhase, bool show, float fadeTime,
                                            float delay, const std::string& customText) {
    if (delay > 0.0f) {
        StartSequence(DelayedGesture(tutorialPhase, show, fadeTime, delay, customText));
        return;
    }
    Gesture(tutorialPhase, show, fadeTime, customText);
}

// Takes the caption by value, unlike its caller, so that the text outlives the caller's string
// during the wait.
Sequence TutorialManager::DelayedGesture(TutorialPhases tutorialPhase, bool show, float fadeTime,
                                         float delay, std::string customText) {
    co_await WaitSeconds(delay);
    // Stops this very sequence too; the scheduler ends it when it next suspends, which is its
    // end.
    Gesture(tutorialPhase, show, fadeTime, customText);
}

void TutorialManager::Gesture(TutorialPhases tutorialPhase, bool show, float fadeTime,
                              const std::string& customText) {
    // Has to come before the new fade starts, or it would stop that one too. Without it, an older
    // fade would go on writing the same alpha each frame.
    StopAllSequences();
    if (Trace::Enabled())
        Trace::Write("tutorial_gesture",
                     {{"phase", static_cast<int>(tutorialPhase)}, {"show", show}});
    if (!show) {
        // Hiding only fades the panel; the caption and the gesture animator are left as they are
        // until the next show.
        StartSequence(Fade(0.0f, fadeTime));
        return;
    }
    if (Text* caption = gesturesText.Get())
        caption->text = customText.empty() ? std::string(kDefaultCaption) : customText;
    StartSequence(Fade(1.0f, fadeTime));
    if (Animator* a = gesturesAnimator.Get()) {
        // The rebind comes first, so the trigger is set on a reset animator and asking for the
        // same phase twice plays its gesture from the start.
        a->Rebind();
        a->SetTrigger(TriggerOf(tutorialPhase));
    } else {
        Log::Warning("TutorialManager: no gesture animator; the caption shows without a gesture",
                     this);
    }
}

Sequence TutorialManager::Fade(float target, float duration) {
    alphaTarget = target;
    CanvasGroup* group = gesturesCanvasGroup.Get();
    if (!group) {
        Log::Error("TutorialManager: no gesture CanvasGroup to fade", this);
        co_return;
    }
    // Starts from the current alpha, so a fade that replaces a half-finished one carries on from
    // there without a jump.
    const float from = group->alpha;
    float clock = 0.0f;
    // Fading from 1 to 0 over 0.25 s with frames of 0.1 s gives alpha 0.6, 0.2 and 0: the third
    // step reaches 0.3 s, and the min keeps it from passing the target. A duration of 0 skips the
    // loop, and with it the division, and the last line sets the target directly.
    while (clock < duration) {
        clock += Time::DeltaTime();
        // Fetched again on each pass, because the group could be destroyed while the sequence is
        // suspended.
        if (CanvasGroup* g = gesturesCanvasGroup.Get())
            g->alpha = glm::mix(from, target, std::min(clock / duration, 1.0f));
        co_await NextFrame();
    }
    if (CanvasGroup* g = gesturesCanvasGroup.Get()) g->alpha = target;
}

// ---------------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------------

void TutorialManager::SimpleMessage(bool show, const std::string& message, float delay) {
    if (Animator* a = customMessageAnimator.Get()) a->SetEnabled(true);
    if (delay > 0.0f) {
        StartSequence(DelayedMessage(show, message, delay));
        return;
    }
    Message(show, message);
}

// Owns its copy of the text for the wait. Message cancels nothing, so each delayed message takes
// effect when its own wait ends, unless a gesture call stops it first.
Sequence TutorialManager::DelayedMessage(bool show, std::string message, float delay) {
    co_await WaitSeconds(delay);
    Message(show, message);
}

void TutorialManager::Message(bool show, const std::string& message) {
    int trigger = hideMessageHash;
    if (show) {
        // Set before the test below, so the text changes even when the panel is already up. With
        // no background assigned the panel counts as down, and each show animates it in.
        if (Text* t = messageText.Get()) t->text = message;
        // Already up: only the text changes; the panel is not animated in again.
        if (GameObject* bg = customMessageParentBG.Get(); bg && bg->ActiveSelf()) return;
        trigger = showMessageHash;
    }
    if (Trace::Enabled()) Trace::Write("tutorial_message", {{"show", show}, {"text", message}});
    if (Animator* a = customMessageAnimator.Get()) {
        a->Rebind();
        a->SetTrigger(trigger);
    } else {
        Log::Warning("TutorialManager: no message animator; the message panel does not move", this);
    }
}

// ---------------------------------------------------------------------------------------------
// TutorialTriggerExample
// ---------------------------------------------------------------------------------------------

void TutorialTriggerExample::Reflect(TypeBuilder<TutorialTriggerExample>& t) {
    t.Field("check", &TutorialTriggerExample::check)
        .Operation("OKAY", &TutorialTriggerExample::OKAY);
}

void TutorialTriggerExample::OKAY() {
    const bool wasShown = check;
    // Records what was asked for, not what is on screen. During the 1 s delay it is already true,
    // so a second call takes the hide branch, whose zero delay reaches StopAllSequences at once
    // and cancels the waiting show.
    check = !check;
    TutorialManager* manager = TutorialManager::Instance();
    if (!wasShown)
        manager->ToggleGestureTutorial(TutorialManager::TutorialPhases::SWIPE_UP, true, 0.5f, 1.0f,
                                       "OMG !");
    else
        manager->ToggleGestureTutorial(TutorialManager::TutorialPhases::SWIPE_UP, false, 0.25f,
                                       0.0f, "OMG !");
}

}  // namespace em
