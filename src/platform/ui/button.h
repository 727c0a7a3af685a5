#pragma once
// Button: a click target. A click (down and up on the button) invokes onClick while the button
// is interactable: its own switch on and every CanvasGroup above it interactable.

#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/ui/pointer_events.h"

namespace em {

template <class T>
class TypeBuilder;

class Button : public Component, public PointerClickHandler {
  public:
    static void Reflect(TypeBuilder<Button>& t);
    /// Wired in content or by code; invoked on each click while interactable.
    CallbackList<> onClick;
    /// Off: clicks are ignored (the button may still be drawn).
    bool interactable = true;

    /// For callback lists: "SetInteractable".
    void SetInteractable(bool on) { interactable = on; }
    /// Its own switch and the groups above it.
    bool IsInteractable() const;
    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace em
