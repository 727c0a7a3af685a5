#include "ui/game_ui_types.h"

#include "platform/content/content.h"
#include "ui/ui_to_world.h"

namespace em {

void RegisterGameUiTypes() {
    RegisterComponent<UIToWorld>("UIToWorld");
    RegisterComponent<UiToWorldTest>("UiToWorldTest");
}

}  // namespace em
