#pragma once
// Registers the game's UI components (panels, buttons, labels, screen-world helpers, touch
// visuals) with the content system. Idempotent.

namespace em {

void RegisterGameUiTypes();

}  // namespace em
