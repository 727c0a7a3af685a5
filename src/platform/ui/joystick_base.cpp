/*
 * Turns the touches of one pointer into a stick direction. A press claims the stick for its
 * pointer id; that press and its drags feed UpdateInput, which stores the raw offset in input_,
 * lets the virtual HandleInput correct it and then places the handle from the result. Release or
 * disabling clears both. Snapping is applied only when an axis is read, so input_ keeps the
 * unsnapped value.
 */
#include "platform/ui/joystick_base.h"

#include "platform/content/reflection.h"

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform_utility.h"

namespace em {

const RectTransform* JoystickBase::BackgroundRect() const {
    if (const RectTransform* b = background.Get()) return b;
    return GetGameObject().GetComponent<RectTransform>();
}

float JoystickBase::Horizontal() const {
    return snapX ? Snap(input_.x, true) : input_.x;
}

float JoystickBase::Vertical() const {
    return snapY ? Snap(input_.y, false) : input_.y;
}

// With both axes on, input_ (0.3, 0.9) lies at about 71.6 degrees, so x reads 0 and y reads 1;
// (0.6, 0.6) lies at 45 degrees and reads 1 on both. The angle comes from input_, not from
// `value`, so both axes judge the same sector.
float JoystickBase::Snap(float value, bool horizontal) const {
    if (value == 0.0f) return 0.0f;
    const float sign = value > 0.0f ? 1.0f : -1.0f;
    if (axisOptions != AxisOptions::Both) return sign;
    // Eight 45-degree sectors around the stick: an axis reads zero inside the two sectors
    // centred on the other axis (within 22.5 degrees of it).
    const float degrees = std::atan2(std::abs(input_.y), std::abs(input_.x)) * 57.29578f;
    if (horizontal) return degrees > 67.5f ? 0.0f : sign;
    return degrees < 22.5f ? 0.0f : sign;
}

void JoystickBase::OnPointerDown(PointerEventData& eventData) {
    if (held_) return;  // a second finger on a held stick is ignored
    held_ = true;
    pointerId_ = eventData.pointerId;
    // The stick answers the first movement, not only after the drag threshold.
    eventData.useDragThreshold = false;
    UpdateInput(eventData.position);
}

void JoystickBase::OnDrag(PointerEventData& eventData) {
    if (held_ && eventData.pointerId == pointerId_) UpdateInput(eventData.position);
}

void JoystickBase::OnPointerUp(PointerEventData& eventData) {
    if (!held_ || eventData.pointerId != pointerId_) return;
    held_ = false;
    ResetInput();
}

void JoystickBase::OnDisable() {
    held_ = false;
    ResetInput();
}

void JoystickBase::UpdateInput(glm::vec2 screenPoint) {
    const RectTransform* ring = BackgroundRect();
    if (!ring) {
        input_ = {0.0f, 0.0f};
        return;
    }
    const Rect screen = ring->ScreenRect();
    const glm::vec2 radius = screen.Size() * 0.5f;
    // ScreenRect is empty outside a canvas, so this also guards the division below. The handle
    // stays where it was.
    if (radius.x <= 0.0f || radius.y <= 0.0f) {
        input_ = {0.0f, 0.0f};
        return;
    }
    const glm::vec2 centre = ring->PivotScreenPoint();
    input_ = (screenPoint - centre) / radius;
    if (axisOptions == AxisOptions::Horizontal) input_.y = 0.0f;
    if (axisOptions == AxisOptions::Vertical) input_.x = 0.0f;
    const float magnitude = glm::length(input_);
    const glm::vec2 normalised = magnitude > 0.0f ? input_ / magnitude : glm::vec2(0.0f);
    // Must run before the handle is placed: the handle uses the input_ left here, so it stays
    // centred inside the dead zone.
    HandleInput(magnitude, normalised, radius);

    if (RectTransform* knob = handle.Get()) {
        glm::vec2 anchored;
        if (RectTransformUtility::ScreenPointToAnchoredPosition(
                *knob, centre + input_ * radius * handleRange, anchored))
            knob->anchoredPosition = anchored;
    }
}

void JoystickBase::HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 /*radius*/) {
    // Nothing is rescaled past the dead zone: with deadZone 0.2, a magnitude of 0.2 gives zero and
    // 0.25 stays 0.25.
    if (magnitude <= deadZone) {
        input_ = {0.0f, 0.0f};
    } else if (magnitude > 1.0f) {
        input_ = normalised;
    }
}

void JoystickBase::ResetInput() {
    input_ = {0.0f, 0.0f};
    if (RectTransform* knob = handle.Get()) knob->anchoredPosition = {0.0f, 0.0f};
}

void JoystickBase::Reflect(TypeBuilder<JoystickBase>& t) {
    t.Field("background", &JoystickBase::background)
        .Field("handle", &JoystickBase::handle)
        .Field("handleRange", &JoystickBase::handleRange)
        .Field("deadZone", &JoystickBase::deadZone)
        .Field("axisOptions", &JoystickBase::axisOptions)
        .Field("snapX", &JoystickBase::snapX)
        .Field("snapY", &JoystickBase::snapY);
}

}  // namespace em
