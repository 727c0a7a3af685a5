#pragma once
// Panels that open and close: a canvas switched on and off, with an opacity fade, open and
// close animations of a state machine, both or neither.
//
//   {"type": "Canvas"}, {"type": "CanvasGroup"},
//   {"type": "UIBehaviourBase", "useFade": true, "fadeSpeed": 0.25}
//   button onClick: {"target": {"ref": "/Menu", "component": "UIBehaviourBase"}, "call": "Open"}
//
// The panel's state is not stored: it is the canvas switch, the group alpha and the animator.
// Fades run on real time (a pause or a slow-motion beat does not hold a panel half-shown), and a
// closing panel stops catching touches at once.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/tween/tween_engine.h"

namespace em {

class Animator;
class Canvas;
class CanvasGroup;
template <class T>
class TypeBuilder;

/// Anything that opens and closes; callers hold this and need not know how.
class UIBehaviour : public Component {
  public:
    virtual void Open() = 0;
    virtual void Close() = 0;
};

class UIBehaviourBase : public UIBehaviour {
  public:
    static void Reflect(TypeBuilder<UIBehaviourBase>& t);

    /// Drive `anim` on open and close.
    bool useAnim = false;
    /// Fade the group alpha on open and close.
    bool useFade = false;
    /// Seconds a fade lasts (a duration, whatever the name says).
    float fadeSpeed = 0.2f;
    /// The panel's animator; used when useAnim.
    Ref<Animator> anim;
    /// Trigger set on `anim` when opening / closing.
    std::string openTrigger = "Open";
    std::string closeTrigger = "Close";
    /// Whether the canvas is on when the component wakes.
    bool enabledOnAwake = false;

    /// Canvas on; alpha to 1 over fadeSpeed (useFade); the open animation from the default
    /// state (useAnim). A close fade still running is stopped first.
    void Open() override;
    /// Alpha to 0 over fadeSpeed, then canvas off (useFade); the close trigger (useAnim). With
    /// neither, nothing changes. A fade still running is stopped first.
    void Close() override;

    void OnWake() override;

    /// The running fade, if any (tests and panels that chain on it).
    TweenHandle CurrentFade() const { return fade_; }

  private:
    Ref<Canvas> canvas;
    Ref<CanvasGroup> canvasGroup;
    TweenHandle fade_;
};

}  // namespace em
