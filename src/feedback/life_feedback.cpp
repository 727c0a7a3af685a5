/*
 * Animates a life bar and the damage numbers that pop up when life drops. SetLife moves the fill
 * at once and a trailing fill after a delay, blinks and punches the bar, then compares the new
 * life with the remembered one; on a loss it takes a label from the pool and passes the amount to
 * DamageFeedback::Spawn. The label fades and returns itself, while Hide fades the bar and then
 * recalls the labels still attached. Init sets the remembered life, so it belongs before the first
 * SetLife. Running tweens are killed before new ones start on the same target, so repeated calls
 * do not stack.
 */
#include "feedback/life_feedback.h"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "platform/render/renderers.h"
#include "platform/tween/color_tweens.h"
#include "platform/tween/rect_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "utils/gameobject_pool_ref.h"

namespace em {

// LifeFeedbackController ----------------------------------------------------------------------

void LifeFeedbackController::Reflect(TypeBuilder<LifeFeedbackController>& t) {
    t.Field("damageFeedbackPoolRef", &LifeFeedbackController::damageFeedbackPoolRef)
        .Field("damageFeedbackPoint", &LifeFeedbackController::damageFeedbackPoint)
        .Field("barBG", &LifeFeedbackController::barBG)
        .Field("fillImageRect", &LifeFeedbackController::fillImageRect)
        .Field("fillImage", &LifeFeedbackController::fillImage)
        .Field("delayedFillImageRect", &LifeFeedbackController::delayedFillImageRect)
        .Field("canvasGroup", &LifeFeedbackController::canvasGroup)
        .Field("lifeText", &LifeFeedbackController::lifeText)
        .Field("lifeBarColor", &LifeFeedbackController::lifeBarColor)
        .Field("blinkColor", &LifeFeedbackController::blinkColor)
        .Field("blinkDuration", &LifeFeedbackController::blinkDuration)
        .Field("decrementSpeed", &LifeFeedbackController::decrementSpeed)
        .Field("delayedFillDelay", &LifeFeedbackController::delayedFillDelay)
        .Operation("Init", &LifeFeedbackController::Init)
        .Operation("Show", &LifeFeedbackController::Show)
        .Operation("Hide", &LifeFeedbackController::Hide)
        .Operation("DeSpawnDamageFB", &LifeFeedbackController::DeSpawnDamageFB);
}

void LifeFeedbackController::OnWake() {
    if (CanvasGroup* g = canvasGroup.Get()) g->SetAlpha(0.0f);
}

// Sets the number and the remembered life but leaves the fills alone; the caller follows with
// SetLife to place them, as the demo does.
void LifeFeedbackController::Init(int currentLife) {
    _lastCurrentLife = currentLife;
    if (Text* t = lifeText.Get()) t->text = fmt::format("{}", currentLife);
}

namespace {

/// The maximum anchor of `rect` to (x, its present y) at `speed` anchor units per second,
/// after `delay`; the start is read when the move begins.
void FillTo(RectTransform& rect, float x, float speed, float delay) {
    // The old move stops where it stands and the new one starts there, so the fill changes course
    // without a jump.
    Tweens::Kill(rect, false);
    const glm::vec2 to(x, rect.anchorMax.y);
    // Speed-based, so the time follows from the distance: from 1.0 to 0.7 at a speed of 0.5 takes
    // 0.6 s. Only the right edge moves, as the minimum anchor is its own target.
    Tweens::Anchors(rect, rect.anchorMin, to, speed)
        .SetSpeedBased(true)
        .SetEase(Ease::Linear)
        .SetDelay(delay);
}

}  // namespace

// Here percentage is a fraction: 0.7 puts the fill's right edge at 70% of its parent's width. It
// is used independently of currentLife, so the caller has to pass two values that agree.
void LifeFeedbackController::SetLife(float percentage, int currentLife) {
    if (RectTransform* fill = fillImageRect.Get()) FillTo(*fill, percentage, decrementSpeed, 0.0f);
    if (Image* image = fillImage.Get()) {
        Tweens::Kill(*image, false);  // a blink still running would fight this one
        image->color = blinkColor;
        Tweens::GraphicColor(*image, lifeBarColor, blinkDuration).SetEase(Ease::Linear);
    }
    // Same target and speed as the fill but started later, so the gap between them shows the life
    // just lost. Another hit during the delay restarts it, and quick hits merge into one trailing
    // move.
    if (RectTransform* trail = delayedFillImageRect.Get())
        FillTo(*trail, percentage, decrementSpeed, delayedFillDelay);
    if (Text* t = lifeText.Get()) t->text = fmt::format("{}", currentLife);
    if (Transform* bg = barBG.Get()) {
        Tweens::Kill(*bg, false);
        // A killed punch leaves the scale where it was; without the reset, each interrupted punch
        // would start from a distorted size. The background is therefore expected to rest at scale
        // 1.
        bg->SetLocalScale(glm::vec3(1.0f));
        Tweens::PunchScale(*bg, glm::vec3(0.2f), 0.3f, 1, 1.0f);
    }
    // Only a real drop makes a number: 100 to 70 shows 30, while an equal or higher life shows
    // none.
    if (currentLife < _lastCurrentLife && damageFeedbackPoolRef) {
        Transform* point = damageFeedbackPoint.Get();
        GameObject* label =
            point ? damageFeedbackPoolRef->Take(point->Position(), point->Rotation(), point)
                  : nullptr;
        if (DamageFeedback* damage = label ? label->GetComponent<DamageFeedback>() : nullptr) {
            // Unsigned arithmetic: a fall from INT_MAX to INT_MIN wraps instead of overflowing.
            const int lost = static_cast<int>(static_cast<unsigned>(_lastCurrentLife) -
                                              static_cast<unsigned>(currentLife));
            damage->Spawn(lost, damageFeedbackPoolRef);
        } else if (label) {
            // Without a DamageFeedback, nothing on the label would fade it and hand it back, so it
            // returns at once.
            damageFeedbackPoolRef->Return(label);
        }
    }
    // Updated after the comparison above, which needs the previous life.
    _lastCurrentLife = currentLife;
}

void LifeFeedbackController::Show() {
    CanvasGroup* g = canvasGroup.Get();
    if (!g) return;
    // Also cancels a Hide still waiting or fading, and with it the recall of the labels that would
    // follow.
    Tweens::Kill(*g, false);
    Tweens::GroupAlpha(*g, 1.0f, 0.2f).SetEase(Ease::Linear);
}

void LifeFeedbackController::Hide(float delay) {
    CanvasGroup* g = canvasGroup.Get();
    if (!g) return;
    Tweens::Kill(*g, false);
    // The fade may outlast this object, so the callback holds a Ref and tests it before the call.
    Ref<LifeFeedbackController> self = this;
    // The labels are recalled only when the fade is complete: Hide(0.3) does so after 0.5 s, so
    // they do not vanish ahead of the bar.
    Tweens::GroupAlpha(*g, 0.0f, 0.2f).SetEase(Ease::Linear).SetDelay(delay).OnComplete([self] {
        if (self) self->DeSpawnDamageFB();
    });
}

// Treats each child of the feedback point as a pooled label, so nothing else may be parented
// there.
void LifeFeedbackController::DeSpawnDamageFB() {
    Transform* point = damageFeedbackPoint.Get();
    if (!point || !damageFeedbackPoolRef) return;
    // Returning a label takes it out of the children: collect them first.
    std::vector<Transform*> labels(point->Children().begin(), point->Children().end());
    for (Transform* label : labels) {
        // Its own fade would hand it back a second time later.
        if (auto* damage = label->GetGameObject().GetComponent<DamageFeedback>())
            damage->StopTweens();
        damageFeedbackPoolRef->Return(&label->GetGameObject());
    }
}

// DamageFeedback ------------------------------------------------------------------------------

void DamageFeedback::Reflect(TypeBuilder<DamageFeedback>& t) {
    t.Field("numberText", &DamageFeedback::numberText)
        .Field("canvasGroup", &DamageFeedback::canvasGroup);
}

// Kills without completing, so the fade's callback, which returns the label, does not run. The
// move and punch belong to the transform and the fade to the group, hence two kills.
void DamageFeedback::StopTweens() {
    Tweens::Kill(GetTransform(), false);
    if (CanvasGroup* g = canvasGroup.Get()) Tweens::Kill(*g, false);
}

// Restarts a label that may have been used before: text, position, scale and alpha are all set
// anew. The punch takes 0.2 s and the rise 0.8 s; the fade waits 0.5 s and lasts 0.3 s, so the
// label goes back just as the rise ends.
void DamageFeedback::Spawn(int value, GameobjectPoolRef* pool) {
    if (Text* t = numberText.Get()) t->text = fmt::format("{}", value);
    Transform& self = GetTransform();
    Tweens::Kill(self, false);
    self.SetLocalPosition(glm::vec3(0.0f));
    self.SetLocalScale(glm::vec3(1.0f));
    Tweens::PunchScale(self, glm::vec3(0.2f), 0.2f, 1, 1.0f);
    Tweens::LocalMove(self, glm::vec3(0.0f, 0.2f, 0.0f), 0.8f).SetEase(Ease::OutExpo);
    CanvasGroup* g = canvasGroup.Get();
    // With no group there is no fade and so no return from here; the label stays until
    // DeSpawnDamageFB collects it.
    if (!g) return;
    Tweens::Kill(*g, false);
    // A reused label still has the alpha of 0 that its last fade ended on.
    g->SetAlpha(1.0f);
    Ref<GameObject> object = &GetGameObject();
    // Back to the pool once invisible, so labels never pile up under the bar.
    Tweens::GroupAlpha(*g, 0.0f, 0.3f)
        .SetEase(Ease::Linear)
        .SetDelay(0.5f)
        .OnComplete([object, pool] {
            // The label may be destroyed while it fades, so the Ref is tested before it is handed
            // back.
            if (object && pool) pool->Return(object.Get());
        });
}

// DamageFBSetter ------------------------------------------------------------------------------

void DamageFBSetter::Reflect(TypeBuilder<DamageFBSetter>& t) {
    t.Field("textNumber", &DamageFBSetter::textNumber)
        .Operation("SetValue", &DamageFBSetter::SetValue);
}

// Drops the fraction towards zero: 12.9 shows "12" and -3.7 shows "-3". NaN shows "0".
std::string DamageFBSetter::Format(float value) {
    if (std::isnan(value)) return "0";
    // Goes through double and text rather than an int, so values beyond the int range still print
    // in full.
    const double whole = std::trunc(static_cast<double>(value));
    return fmt::format("{:.0f}", whole == 0.0 ? 0.0 : whole);  // -0.5 shows "0", not "-0"
}

void DamageFBSetter::SetValue(float value) {
    if (TextLabel* t = textNumber.Get()) t->text = Format(value);
}

}  // namespace em
