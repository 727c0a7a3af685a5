#pragma once
// JoystickBase: an on-screen stick. Put it on a UI element that receives touches (usually an
// image covering the area the thumb may start in) with a background ring and a handle knob
// below it. While pressed, the direction is the finger's offset from the background's pivot in
// background radii (half its on-screen size): inside the dead zone it reads zero, beyond one
// radius it is cut to length one. The handle follows the finger up to handleRange radii and
// returns to its rest place (anchoredPosition 0, 0: anchor it at the background's centre) on
// release, when the direction returns to zero too.
//
// Game joysticks derive from it: override the pointer hooks (a floating stick moves its
// background to the press, then calls the base) or HandleInput (a dynamic stick drags its
// background along when the finger goes past the ring).

#include <cstdint>
#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/rect_transform.h"

namespace em {

template <class T>
class TypeBuilder;

/// Which axes a joystick reports.
enum class AxisOptions : uint8_t { Both, Horizontal, Vertical };

class JoystickBase : public Component,
                     public PointerDownHandler,
                     public DragHandler,
                     public PointerUpHandler {
  public:
    static void Reflect(TypeBuilder<JoystickBase>& t);
    /// The ring the direction is measured in; null measures in this object's rectangle.
    Ref<RectTransform> background;
    /// The knob moved with the finger; may be null.
    Ref<RectTransform> handle;
    /// How far the knob travels from the centre, in background radii.
    float handleRange = 1.0f;
    /// Length of the raw input, 0..1, below which the direction reads zero.
    float deadZone = 0.0f;
    /// Axes reported; the other reads zero.
    AxisOptions axisOptions = AxisOptions::Both;
    /// Report -1, 0 or 1 on x (eight directions when both axes snap).
    bool snapX = false;
    /// Report -1, 0 or 1 on y.
    bool snapY = false;

    /// (Horizontal(), Vertical()).
    glm::vec2 Direction() const { return {Horizontal(), Vertical()}; }
    /// -1..1, right positive.
    float Horizontal() const;
    /// -1..1, up positive.
    float Vertical() const;
    /// A finger is on the stick.
    bool IsHeld() const { return held_; }

    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    /// A stick switched off mid-press lets go, or it would keep steering.
    void OnDisable() override;

  protected:
    /// Input from the finger at a screen point; moves the handle.
    void UpdateInput(glm::vec2 screenPoint);
    /// Back to zero, handle at rest.
    void ResetInput();
    /// Applies the dead zone and the unit cap to the raw input (input_). `magnitude` and
    /// `normalised` describe the raw input; `radius` is the background's half size in screen
    /// pixels.
    virtual void HandleInput(float magnitude, glm::vec2 normalised, glm::vec2 radius);
    /// The rectangle the direction is measured in: background, else this object's.
    const RectTransform* BackgroundRect() const;

    glm::vec2 input_{0.0f};  // after the dead zone, before snapping; length <= 1

  private:
    float Snap(float value, bool horizontal) const;
    bool held_ = false;
    int pointerId_ = -1;  // the finger that holds the stick; others are ignored until it lifts
};

}  // namespace em
