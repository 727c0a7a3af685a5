#pragma once
// On-screen tutorial prompts: an animated gesture with a caption (swipe up, swipe right,
// tap-tap, hold, hold-or-tap), faded in and out as one panel, and short text messages shown
// and hidden by their own animation.
//
//   TutorialManager::Instance()->ToggleGestureTutorial(TutorialManager::TutorialPhases::HOLD,
//                                                      true, 0.5f, 1.0f, "HOLD TO MINE");
//
// Showing or hiding with no delay cancels whatever is pending (delayed prompts and fades). A
// delayed call waits on its own and cancels the others only when its wait ends, so the
// earliest of several delayed calls wins.

#include <string>

#include "platform/anim/animator.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "utils/singleton.h"

namespace em {

class CanvasGroup;
class GameObject;
class Text;
template <class T>
class TypeBuilder;

class TutorialManager : public Singleton<TutorialManager> {
  public:
    static void Reflect(TypeBuilder<TutorialManager>& t);

    enum class TutorialPhases {
        SWIPE_UP = 0,
        SWIPE_RIGHT = 1,
        TAP_TAP = 2,
        HOLD = 3,
        HOLD_OR_TAP = 4
    };

    /// Caption shown when a prompt is given none.
    static constexpr const char* kDefaultCaption = "SWIPE UP !";

    Ref<Animator> gesturesAnimator;
    static constexpr int swipeUpHash = Animator::StringToHash("swipeUp");
    static constexpr int swipeRightHash = Animator::StringToHash("swipeRight");
    static constexpr int tapTapHash = Animator::StringToHash("tapTap");
    static constexpr int holdHash = Animator::StringToHash("hold");
    static constexpr int holdOrTapHash = Animator::StringToHash("holdOrTap");
    Ref<Animator> customMessageAnimator;
    static constexpr int showMessageHash = Animator::StringToHash("showMessage");
    static constexpr int hideMessageHash = Animator::StringToHash("hideMessage");
    Ref<Text> gesturesText;
    Ref<Text> messageText;
    Ref<CanvasGroup> gesturesCanvasGroup;
    /// The message panel's background, shown while a message is up (by the message animation).
    Ref<GameObject> customMessageParentBG;

    /// Shows (caption, fade to 1 over fadeTime, the phase's gesture from the start) or hides
    /// (fade to 0) the gesture prompt, after `delay` seconds of game time when delay > 0.
    void ToggleGestureTutorial(TutorialPhases tutorialPhase, bool show, float fadeTime, float delay,
                               const std::string& customText);
    /// Shows `message` on the message panel, or hides the panel, after `delay` when > 0. A
    /// message shown while the panel is up only changes its text.
    void SimpleMessage(bool show, const std::string& message, float delay);

    /// The trigger a phase fires ("swipeUp" for SWIPE_UP and anything unknown).
    static int TriggerOf(TutorialPhases phase);

    void OnWake() override;

  private:
    void Gesture(TutorialPhases tutorialPhase, bool show, float fadeTime,
                 const std::string& customText);
    void Message(bool show, const std::string& message);
    Sequence DelayedGesture(TutorialPhases tutorialPhase, bool show, float fadeTime, float delay,
                            std::string customText);
    Sequence DelayedMessage(bool show, std::string message, float delay);
    Sequence Fade(float target, float duration);
    float alphaTarget = 0.0f;  // where the gesture panel's fade is heading
};

/// Toggles a swipe-up prompt captioned "OMG !" from a scene callback.
class TutorialTriggerExample : public Component {
  public:
    static void Reflect(TypeBuilder<TutorialTriggerExample>& t);
    /// Whether its prompt is shown.
    bool check = false;
    /// Shows the prompt (0.5 s fade after 1 s) or hides it (0.25 s fade, at once).
    void OKAY();
};

}  // namespace em
