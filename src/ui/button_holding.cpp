/*
 * Turns pointer notifications into callbacks, a scale reaction to the press and an idle pulse. The
 * pointer handlers lead into Down and Up, which share currentTween with the pulse: whoever starts
 * a tween kills the running one first, and a finished release tween hands over to the pulse.
 * alreadyDown pairs each release with a press. Two timed sequences, the drag watch and the block
 * after a release, both switch the image's raycastTarget and use blocking_ and draggedOut_ to
 * settle which of them turns it back on.
 */
#include "ui/button_holding.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/image.h"
#include "ui/button_animations.h"

namespace em {

// The strings are the keys that content uses, so renaming one breaks the scenes that set it.
// SetPulse is registered as an operation, so wiring can call it.
void ButtonHolding::Reflect(TypeBuilder<ButtonHolding>& t) {
    t.Field("data", &ButtonHolding::data)
        .Field("onDownEvent", &ButtonHolding::onDownEvent)
        .Field("onUpEvent", &ButtonHolding::onUpEvent)
        .Field("onClickEvent", &ButtonHolding::onClickEvent)
        .Field("overrideAnimTarget", &ButtonHolding::overrideAnimTarget)
        .Field("animTarget", &ButtonHolding::animTarget)
        .Field("onScrollRect", &ButtonHolding::onScrollRect)
        .Field("blockRaycastingAfterClick", &ButtonHolding::blockRaycastingAfterClick)
        .Field("blockingDelay", &ButtonHolding::blockingDelay)
        .Field("pulse", &ButtonHolding::pulse)
        .Operation("SetPulse", &ButtonHolding::SetPulse);
}

// ---------------------------------------------------------------------------------------------
// Lifecycle
// ---------------------------------------------------------------------------------------------

void ButtonHolding::OnWake() {
    t = &GetTransform();
    image = GetGameObject().GetComponent<Image>();
    target = (overrideAnimTarget && animTarget) ? animTarget : t;
    // Read once, at rest. Reading it again during a tween would make a half-scaled size the new
    // base.
    initialScale = target->LocalScale();
}

void ButtonHolding::OnEnable() {
    StartLoopingAnim();
}

void ButtonHolding::OnDisable() {
    if (data) {
        // Killing the tween leaves the target at whatever scale it had reached, so the base scale
        // is put back by hand.
        currentTween.Kill(false);
        SetScale(initialScale);
    }
    // Left set, this would make a later SetPulse(true) believe the pulse was still running and
    // skip starting it.
    pulsing_ = false;
    alreadyDown = false;
    // The sequences that would have switched touches back on have ended with the component:
    // a button disabled during its block or after a drag-out must not come back deaf.
    if (blocking_ > 0 || draggedOut_) SetTouchable(true);
    blocking_ = 0;
    draggedOut_ = false;
}

// ---------------------------------------------------------------------------------------------
// Pointer notifications
// ---------------------------------------------------------------------------------------------

void ButtonHolding::OnPointerDown(PointerEventData& /*eventData*/) {
    Down();
}

void ButtonHolding::OnPointerUp(PointerEventData& /*eventData*/) {
    if (alreadyDown) Up();
}

void ButtonHolding::OnPointerExit(PointerEventData& /*eventData*/) {
    // Sliding off the button releases it. Up clears alreadyDown, so the pointer-up that follows is
    // ignored and onUpEvent fires once per press.
    if (alreadyDown) Up();
}

void ButtonHolding::OnPointerClick(PointerEventData& /*eventData*/) {
    TraceEvent("click");
    onClickEvent.Invoke();
}

void ButtonHolding::TraceEvent(const char* what) const {
    // Tested first so that no strings are built while tracing is off.
    if (Trace::Enabled())
        Trace::Write("button", {{"object", std::string(GetGameObject().Name())}, {"what", what}});
}

// ---------------------------------------------------------------------------------------------
// Press and release
// ---------------------------------------------------------------------------------------------

void ButtonHolding::Down() {
    TraceEvent("down");
    // Runs before the press is marked: on a first press, a callback that asks AlreadyDown() still
    // gets false.
    onDownEvent.Invoke();
    if (onScrollRect) {
        SetTouchable(true);
        const glm::vec2 p = Input::PointerPosition();
        // Must be set before the watch starts, because DragUpdate measures from it in its first
        // pass.
        startTouchPos = {p.x, p.y, 0.0f};
        StartSequence(DragUpdate());
    }
    if (alreadyDown) return;  // a second press during a press only reports itself
    if (data && data->inputAnim && target) {
        currentTween.Kill(false);
        pulsing_ = false;
        // With a base scale of 1 and a strength of 1.25, Increase goes to 1.25 and the other way
        // to 1 / 1.25 = 0.8.
        const float a = data->Strength();
        const glm::vec3 to = data->scaleWay == ButtonAnimations::ScaleWay::Increase
                                 ? initialScale * a
                                 : initialScale / a;
        currentTween = Tweens::Scale(*target, to, data->downAnimDuration)
                           .SetEase(data->downEaseType)
                           .SetRealTime(true);
    }
    alreadyDown = true;
}

// Ends a press, whether the pointer lifted, left the button or was dragged out. Callbacks run
// while alreadyDown is still true.
void ButtonHolding::Up() {
    TraceEvent("up");
    onUpEvent.Invoke();
    if (blockRaycastingAfterClick) StartSequence(BlockRaycastingAfterClick());
    if (data && data->inputAnim && target) {
        currentTween.Kill(false);
        pulsing_ = false;
        // The tween may outlive the button, so the completion holds a checked reference and
        // restarts the pulse only on a component that is still running.
        Ref<ButtonHolding> self(this);
        currentTween = Tweens::Scale(*target, initialScale, data->upAnimDuration)
                           .SetEase(data->upEaseType)
                           .SetRealTime(true)
                           .OnComplete([self] {
                               if (ButtonHolding* b = self.Get(); b && b->IsRunning())
                                   b->StartLoopingAnim();
                           });
    }
    // Also stops the drag watch, which tests this flag after each frame's wait.
    alreadyDown = false;
}

// ---------------------------------------------------------------------------------------------
// Idle pulse
// ---------------------------------------------------------------------------------------------

void ButtonHolding::SetPulse(bool on) {
    // Stored before the early return, so a change made while the component is disabled takes
    // effect in OnEnable.
    pulse = on;
    if (!IsRunning() || alreadyDown) return;
    if (on) {
        if (!pulsing_) StartLoopingAnim();
    } else if (pulsing_) {
        currentTween.Kill(false);
        pulsing_ = false;
        SetScale(initialScale);
    }
}

void ButtonHolding::StartLoopingAnim() {
    if (!data || !data->loopAnim || !pulse || !target) return;
    currentTween.Kill(false);
    pulsing_ = true;
    const float a = data->Strength();
    // With a base scale of 1 and a strength of 1.25 the pulse runs from 0.8 to 1.25, passing 1.025
    // at u = 0.5. The range is copied into the tween, so later edits to the asset don't alter a
    // running pulse.
    const glm::vec3 from = initialScale / a;
    const glm::vec3 to = initialScale * a;
    Ref<Transform> scaled = target;
    currentTween = Tweens::Float(
                       0.0f, 1.0f, data->duration,
                       [scaled, from, to](float u) {
                           if (Transform* tr = scaled.Get())
                               tr->SetLocalScale(from + (to - from) * u);
                       },
                       this)
                       .SetDelay(data->interval, /*beforeEveryLoop=*/true)
                       .SetLoops(-1, LoopType::Restart)
                       .SetRealTime(true);
    if (data->loopCurve.Keys().empty())
        currentTween.SetEase(Ease::Linear);
    else
        currentTween.SetEase(data->loopCurve);
}

void ButtonHolding::SetScale(const glm::vec3& scale) {
    if (Transform* tr = target.Get()) tr->SetLocalScale(scale);
}

void ButtonHolding::SetTouchable(bool on) {
    // Without an image this does nothing, and neither the block nor a drag-out can stop touches.
    if (Image* im = image.Get()) im->raycastTarget = on;
}

// ---------------------------------------------------------------------------------------------
// Timed sequences
// ---------------------------------------------------------------------------------------------

Sequence ButtonHolding::DragUpdate() {
    for (;;) {
        const glm::vec2 p = Input::PointerPosition();
        dragTouchPos = {p.x, p.y, 0.0f};
        // From a press at (100, 100), a pointer at (130, 140) is exactly 50 pixels away and keeps
        // the press; (131, 140) is about 50.6 away and ends it.
        if (glm::distance(glm::vec2(startTouchPos), p) > kDragOutPixels) {
            SetTouchable(false);  // the scroll view behind takes the touches
            // Set before the wait, so a block that runs out while the finger is still dragging
            // leaves touches off.
            draggedOut_ = true;
            Up();
            // The scroll view has the finger until it lifts; then the button must hear touches
            // again, unless a block after the release is still counting down (it switches them
            // back itself).
            while (Input::GetPointer() && !Input::GetPointerUp())
                co_await NextFrame();
            // Cleared before blocking_ is tested, so whichever ends last restores touches. With a
            // 1 s block, a finger lifted after 0.3 s leaves it to the block; one lifted after 3 s
            // restores them here.
            draggedOut_ = false;
            if (blocking_ == 0) SetTouchable(true);
            co_return;
        }
        // Checked after the wait: the watch begins inside Down, before the press is marked.
        co_await NextFrame();
        if (!alreadyDown) co_return;
    }
}

Sequence ButtonHolding::BlockRaycastingAfterClick() {
    SetTouchable(false);
    // A count rather than a flag, since blocks can overlap: with a 1 s delay, blocks begun at 0 s
    // and 0.4 s end at 1 s and 1.4 s, and only the second brings the count to 0.
    ++blocking_;
    co_await WaitRealSeconds(blockingDelay);
    --blocking_;
    // Another block that began later keeps the button deaf until its own end.
    if (blocking_ == 0 && !draggedOut_) SetTouchable(true);
}

}  // namespace em
