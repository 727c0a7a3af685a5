#pragma once
// Pointer notifications for UI elements. A component receives one by deriving from the handler
// interface next to Component:
//
//   class Shop : public Component, public PointerClickHandler {
//       void OnPointerClick(PointerEventData& e) override { ... }
//   };
//
// The event system sends down, up, click and the drag events to the element under the pointer
// and, when no running component there handles that kind of event, to its parents in turn: the
// first object with a handler gets it (every handler of that kind on that object). Enter and
// exit go to every object whose subtree the pointer came into or left.

#include <glm/glm.hpp>

#include "platform/core/object.h"

namespace em {

class GameObject;

/// One pointer (the finger, or an extra touch) as the event system tracks it. The same object
/// is handed to every handler of that pointer, so a handler may change the switches below.
struct PointerEventData {
    /// 0 for the finger (mouse or first touch), the touch's finger id otherwise.
    int pointerId = 0;
    /// Current position, screen pixels, bottom-left origin.
    glm::vec2 position{0.0f};
    /// Movement since the previous frame, pixels.
    glm::vec2 delta{0.0f};
    /// Where the current press began, pixels.
    glm::vec2 pressPosition{0.0f};
    /// The topmost element under the pointer this frame (nullptr: none).
    Ref<GameObject> hit;
    /// The deepest object the pointer is over (it and its parents have had enter).
    Ref<GameObject> pointerEnter;
    /// The object that handled the press (or, with no down handler, the one that would take
    /// the click); up and click go to it.
    Ref<GameObject> pointerPress;
    /// The element that was under the pointer when it went down.
    Ref<GameObject> rawPointerPress;
    /// The object that takes the drag events of this press.
    Ref<GameObject> pointerDrag;
    /// Down and up on the same element make a click; cleared when another object takes the
    /// drag.
    bool eligibleForClick = false;
    /// A drag has begun for this press.
    bool dragging = false;
    /// A drag begins only after the pointer moved the event system's dragThreshold from the
    /// press. A down handler may clear it to drag from the first movement (joysticks).
    bool useDragThreshold = true;

    /// The pointer moved this frame.
    bool IsPointerMoving() const { return delta.x != 0.0f || delta.y != 0.0f; }
};

/// The pointer went down on this element.
class PointerDownHandler {
  public:
    virtual ~PointerDownHandler() = default;
    /// `eventData` lives in the event system; valid during the call.
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};

/// The pointer that went down on this element was released (anywhere).
class PointerUpHandler {
  public:
    virtual ~PointerUpHandler() = default;
    /// `eventData.hit` is what the pointer was released over.
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};

/// The pointer went down and up on this element.
class PointerClickHandler {
  public:
    virtual ~PointerClickHandler() = default;
    /// After OnPointerUp of the same release.
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

/// The pointer came over this element or one of its children.
class PointerEnterHandler {
  public:
    virtual ~PointerEnterHandler() = default;
    /// `eventData.pointerEnter` is the deepest object now under the pointer.
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};

/// The pointer left this element and all its children.
class PointerExitHandler {
  public:
    virtual ~PointerExitHandler() = default;
    /// Sent before the enters of the same move.
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};

/// A press on this element that moves: begin once, then every frame it moves, end on release.
class DragHandler {
  public:
    virtual ~DragHandler() = default;
    /// Once, when the press has moved far enough; `dragging` is already set.
    virtual void OnBeginDrag(PointerEventData& /*eventData*/) {}
    /// Each frame the pointer moves while dragging; `delta` is the movement.
    virtual void OnDrag(PointerEventData& eventData) = 0;
    /// On release (or when the event system lets go), after OnPointerUp.
    virtual void OnEndDrag(PointerEventData& /*eventData*/) {}
};

}  // namespace em
