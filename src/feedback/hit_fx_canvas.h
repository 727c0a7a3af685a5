#pragma once
// Screen-wide feedback of a hit: the full-screen colour flash (HitFXCanvas), the calendar
// label's positive / negative animation (CalendarTextVisual) and throttled haptic pulses
// (HapticHandler). Each is a scene-wide manager reached through Instance().
//
//   HitFXCanvas::Instance()->TemporaryHit(Color{1, 0, 0, 0.6f}, 0.4f);
//
//   {"name": "Flash", "components": [
//       {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
//       {"type": "CanvasGroup"}, {"type": "Image", "raycastTarget": false},
//       {"type": "HitFXCanvas", "blurIMG": {"ref": "Flash", "component": "Image"},
//        "curve": [[0, 0], [0.3, 1], [1, 0]]}]}

#include "platform/core/animation_curve.h"
#include "platform/core/color.h"
#include "platform/core/object.h"
#include "platform/services/haptics.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;
class Image;
class CanvasGroup;
class Animator;

class HitFXCanvas : public Singleton<HitFXCanvas> {
  public:
    static void Reflect(TypeBuilder<HitFXCanvas>& t);

    /// Shape of the flash's opacity, stretched over the flash from its first to its last key.
    AnimationCurve curve = AnimationCurve::Linear(0, 1, 1, 0);
    /// The full-screen image that takes the flash colour; editor-set.
    Ref<Image> blurIMG;

    /// One flash of `color` lasting `time` seconds of game time: the overlay's alpha follows
    /// `curve` and is 0 again at the end. A running flash is cut off (not completed). A time of
    /// 0 or less shows the curve's peak for one frame.
    void TemporaryHit(const Color& color, float time);

    /// Finds the group and hides the overlay (alpha 0).
    void OnWake() override;

    /// Group alpha of the overlay, found on this object when it wakes.
    CanvasGroup* MyCanvasGroup() const;

  private:
    Sequence OneFrameFlash();
    Ref<CanvasGroup> myCanvasGroup;
};

class CalendarTextVisual : public Singleton<CalendarTextVisual> {
  public:
    static void Reflect(TypeBuilder<CalendarTextVisual>& t);

    /// The calendar label's state machine (triggers "positive" and "negative"); may be empty.
    Ref<Animator> myAnimator;

    /// Fires "positive" (units went up); nothing without an animator.
    void TogglePositive();
    /// Fires "negative" (units went down); nothing without an animator.
    void ToggleNegative();
};

class HapticHandler : public Singleton<HapticHandler> {
  public:
    static void Reflect(TypeBuilder<HapticHandler>& t);

    /// At most one pulse in this long of real time: requests sooner after the last pulse (or
    /// after the handler was made, the burst of set-up events at a scene's start) are dropped,
    /// so coins landing together give one pulse.
    static constexpr float kQuiet = 0.2f;

    /// A pulse of that kind, unless one was sent (or the handler made) less than kQuiet ago.
    void Light();
    void Medium();
    void Heavy();
    void Success();

    void OnFrame() override;

  private:
    /// Sends `kind` when the quiet time is over, and starts it again.
    void Pulse(HapticKind kind);
    float timeSinceLastHaptic = 0.0f;  // unscaled seconds since the last pulse (or the start)
};

}  // namespace em
