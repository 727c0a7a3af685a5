#pragma once
// The game's touch button: press, release and click reported separately, a scale reaction to
// touch, an idle pulse inviting a tap, a press cancelled when it turns into a drag (inside a
// scroll view), and an optional pause after each release against double taps.
//
//   {"type": "Image"}, {"type": "ButtonHolding", "data": {"asset": "DefaultButton"},
//    "onDownEvent": [...], "onUpEvent": [...], "onClickEvent": [...]}
//
// Every scale is relative to the target's scale when the component woke (S): the press goes
// to S x strength (or S / strength), the release back to S, the pulse between S / strength and
// S x strength. Touch reactions, the pulse and the block after a release run on real time, so a
// button answers the same in a pause, a slow-motion beat or a freeze frame.

#include <glm/glm.hpp>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/pointer_events.h"

namespace em {

class ButtonAnimations;
class Image;
class Transform;
template <class T>
class TypeBuilder;

class ButtonHolding : public Component,
                      public PointerDownHandler,
                      public PointerUpHandler,
                      public PointerExitHandler,
                      public PointerClickHandler {
  public:
    static void Reflect(TypeBuilder<ButtonHolding>& t);

    /// Screen pixels the pointer may move from the press point before a press inside a scroll
    /// view counts as a drag (strictly more ends the press).
    static constexpr float kDragOutPixels = 50.0f;

    /// Animation settings; null: the button never animates (the callbacks still work).
    ButtonAnimations* data = nullptr;
    CallbackList<> onDownEvent;
    CallbackList<> onUpEvent;
    CallbackList<> onClickEvent;
    /// Animate `animTarget` instead of the button itself.
    bool overrideAnimTarget = false;
    Ref<Transform> animTarget;
    /// The button sits in a scroll view: a press that moves away becomes the view's drag.
    bool onScrollRect = false;
    /// Ignore touches for blockingDelay seconds after each release.
    bool blockRaycastingAfterClick = false;
    float blockingDelay = 1.0f;
    /// Pulse while idle (with an asset whose loopAnim is on); SetPulse switches it at run time.
    bool pulse = true;

    /// A press is in progress.
    bool AlreadyDown() const { return alreadyDown; }
    /// The running scale tween (press, release or pulse).
    TweenHandle CurrentTween() const { return currentTween; }
    /// The scale every animation is relative to.
    glm::vec3 InitialScale() const { return initialScale; }

    /// Starts or stops the idle pulse (a stopped pulse leaves the button at its own scale); a
    /// press in progress keeps its tween and the release starts the pulse if it is on.
    void SetPulse(bool on);
    /// The idle pulse is running.
    bool Pulsing() const { return pulsing_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnPointerClick(PointerEventData& eventData) override;

    void OnWake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void Down();
    void Up();
    void StartLoopingAnim();
    void SetScale(const glm::vec3& scale);
    void SetTouchable(bool on);
    /// A "button" trace line: which button, and down, up or click.
    void TraceEvent(const char* what) const;
    Sequence DragUpdate();
    Sequence BlockRaycastingAfterClick();

    Ref<Transform> t;
    Ref<Image> image;
    Ref<Transform> target;
    bool alreadyDown = false;
    glm::vec3 startTouchPos{0.0f};
    glm::vec3 dragTouchPos{0.0f};
    TweenHandle currentTween;
    glm::vec3 initialScale{1.0f};
    int blocking_ = 0;         // BlockRaycastingAfterClick sequences running
    bool draggedOut_ = false;  // touches were turned off by a drag-out
    bool pulsing_ = false;     // currentTween is the idle pulse
};

}  // namespace em
