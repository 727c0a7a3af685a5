/*
 * Moves a UI element between two anchored positions with a tween that is built on enable and
 * killed on disable. The tween's setter writes each computed position both to the element and to
 * the copy that TargetPos returns.
 */
#include "ui/ui_move_tween.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"

namespace em {

void UI_MoveTween::Reflect(TypeBuilder<UI_MoveTween>& t) {
    t.Field("target", &UI_MoveTween::target)
        .Field("pointA_offset", &UI_MoveTween::pointA_offset)
        .Field("pointB_offset", &UI_MoveTween::pointB_offset)
        .Field("easeType", &UI_MoveTween::easeType)
        .Field("speedBased", &UI_MoveTween::speedBased)
        .Field("duration", &UI_MoveTween::duration)
        .Field("delay", &UI_MoveTween::delay)
        .Field("isLooped", &UI_MoveTween::isLooped);
}

// With A (0, 0), B (0, 120), duration 0.6 and delay 0.8, a looped cycle takes 1.4 seconds. With
// speedBased, a duration of 200 covers the same 120 units in 0.6 seconds.
void UI_MoveTween::OnEnable() {
    if (!target) target = GetGameObject().GetComponent<RectTransform>();
    RectTransform* rect = target.Get();
    if (!rect) {
        Log::Error("UI_MoveTween: no target and no RectTransform on this object; nothing moves",
                   this);
        return;
    }
    // Written here because the tween starts with a delay, during which the element would otherwise
    // stay where the last disable left it.
    rect->anchoredPosition = pointA_offset;
    targetPos = pointA_offset;
    Ref<RectTransform> moved = target;
    // The tween belongs to this component (its key and link), so disabling or destroying the
    // component ends it; a destroyed target is skipped.
    currentTween = Tweens::Vector2(
                       pointA_offset, pointB_offset, duration,
                       [this, moved](glm::vec2 p) {
                           targetPos = p;
                           if (RectTransform* r = moved.Get()) r->anchoredPosition = p;
                       },
                       this)
                       .SetEase(easeType)
                       .SetSpeedBased(speedBased)
                       .SetDelay(delay, /*beforeEveryLoop=*/true)
                       .SetLoops(isLooped ? -1 : 1, LoopType::Restart);
}

void UI_MoveTween::OnDisable() {
    // Passing false leaves the element at its current position instead of finishing the pass.
    currentTween.Kill(false);
}

}  // namespace em
