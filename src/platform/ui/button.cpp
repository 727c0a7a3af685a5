/*
 * Passes a pointer click on to the onClick callbacks, asking the button's own switch and its
 * canvas group state afresh each time, so a change counts from the next click.
 */
#include "platform/ui/button.h"

#include "platform/content/reflection.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace em {

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::StateOf(GetGameObject()).interactable;
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) {
    if (IsInteractable()) onClick.Invoke();
}

void Button::Reflect(TypeBuilder<Button>& t) {
    t.Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Operation("SetInteractable", &Button::SetInteractable);
}

}  // namespace em
