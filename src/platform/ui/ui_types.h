#pragma once
// Registers the UI components and enums with the content loader, so templates and scenes can
// build canvases, layouts, images, texts, buttons (with their onClick wiring), event systems
// and joysticks by name.

namespace em {

/// Safe to call more than once.
void RegisterUiTypes();

}  // namespace em
