/*
 * Turns game events into screen flashes, label animations and haptic pulses. A flash tints the
 * overlay image and then drives the alpha of the canvas group found on wake, either with a tween
 * shaped by the curve or, when there is no duration, with a one-frame sequence. Each new flash
 * first ends both kinds, so a single writer owns the alpha. The calendar label only forwards
 * triggers to its animator, and the four haptic calls share one quiet timer that advances every
 * frame.
 */
#include "feedback/hit_fx_canvas.h"

#include <algorithm>

#include "platform/anim/animator.h"
#include "platform/content/codec.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/services/haptics.h"
#include "platform/tween/color_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"

namespace em {

// HitFXCanvas ---------------------------------------------------------------------------------

void HitFXCanvas::Reflect(TypeBuilder<HitFXCanvas>& t) {
    t.Field("curve", &HitFXCanvas::curve).Field("blurIMG", &HitFXCanvas::blurIMG);
}

void HitFXCanvas::OnWake() {
    myCanvasGroup = GetGameObject().GetComponent<CanvasGroup>();
    if (myCanvasGroup) myCanvasGroup->SetAlpha(0.0f);
}

CanvasGroup* HitFXCanvas::MyCanvasGroup() const {
    return myCanvasGroup.Get();
}

void HitFXCanvas::TemporaryHit(const Color& color, float time) {
    if (blurIMG) blurIMG->color = color;
    CanvasGroup* group = myCanvasGroup.Get();
    if (!group) return;
    if (curve.Keys().empty()) {
        Log::Warning("HitFXCanvas: the flash curve has no keys; no flash shown", this);
        return;
    }
    group->SetAlpha(0.0f);
    Tweens::Kill(*group, false);  // the earlier flash ends where it stands
    // A one-frame flash may still be waiting to write its closing 0, which would blank the new
    // flash partway through.
    StopAllSequences();
    // Written as a negation so that a NaN time also takes this branch.
    if (!(time > 0.0f)) {
        // No length to stretch the curve over: its peak shows for one frame, then nothing.
        StartSequence(OneFrameFlash());
        return;
    }
    Ref<CanvasGroup> ref = group;
    // Running from 0 to 1 makes the eased value the alpha itself: a curve value of 0.6 shows as
    // alpha 0.6. The completion callback hides the overlay even when the last key is not 0.
    Tweens::GroupAlpha(*group, 1.0f, time).SetEase(curve).OnComplete([ref] {
        if (ref) ref->SetAlpha(0.0f);
    });
}

Sequence HitFXCanvas::OneFrameFlash() {
    float peak = 0.0f;
    const float start = curve.StartTime(), length = curve.Duration();
    // Takes 33 evenly spaced samples, both ends included, so a narrow peak between two samples
    // reads slightly low.
    for (int i = 0; i <= 32; ++i)
        peak = std::max(peak, curve.Evaluate(start + length * i / 32.0f));
    if (myCanvasGroup) myCanvasGroup->SetAlpha(std::clamp(peak, 0.0f, 1.0f));
    co_await NextFrame();
    if (myCanvasGroup) myCanvasGroup->SetAlpha(0.0f);
}

// CalendarTextVisual --------------------------------------------------------------------------

void CalendarTextVisual::Reflect(TypeBuilder<CalendarTextVisual>& t) {
    t.Field("myAnimator", &CalendarTextVisual::myAnimator)
        .Operation("TogglePositive", &CalendarTextVisual::TogglePositive)
        .Operation("ToggleNegative", &CalendarTextVisual::ToggleNegative);
}

void CalendarTextVisual::TogglePositive() {
    if (Animator* a = myAnimator.Get()) a->SetTrigger("positive");
}

void CalendarTextVisual::ToggleNegative() {
    if (Animator* a = myAnimator.Get()) a->SetTrigger("negative");
}

// HapticHandler -------------------------------------------------------------------------------

void HapticHandler::Reflect(TypeBuilder<HapticHandler>& t) {
    t.Operation("Light", &HapticHandler::Light)
        .Operation("Medium", &HapticHandler::Medium)
        .Operation("Heavy", &HapticHandler::Heavy)
        .Operation("Success", &HapticHandler::Success);
}

void HapticHandler::OnFrame() {
    timeSinceLastHaptic += Time::UnscaledDeltaTime();
}

void HapticHandler::Pulse(HapticKind kind) {
    // All kinds share the timer, so a Heavy 0.1 s after a Light is dropped. A dropped request
    // leaves the timer running and does not prolong the quiet.
    if (timeSinceLastHaptic < kQuiet) return;
    timeSinceLastHaptic = 0.0f;
    Haptics::Play(kind);
}

void HapticHandler::Light() {
    Pulse(HapticKind::Light);
}
void HapticHandler::Medium() {
    Pulse(HapticKind::Medium);
}
void HapticHandler::Heavy() {
    Pulse(HapticKind::Heavy);
}
void HapticHandler::Success() {
    Pulse(HapticKind::Success);
}

}  // namespace em
