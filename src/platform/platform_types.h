#pragma once
// Registers the engine's own components, structs and enums with the content loader, so that
// templates and scenes can use colliders, renderers, cameras and the rest by name.

namespace em {

/// Safe to call more than once.
void RegisterPlatformTypes();

}  // namespace em
