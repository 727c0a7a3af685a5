#include "platform/ui/button.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace em {

bool Button::IsInteractable() const {
    return interactable && CanvasGroup::StateOf(GetGameObject()).interactable;
}

void Button::OnPointerClick(PointerEventData& /*eventData*/) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace em
