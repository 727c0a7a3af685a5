#pragma once
// The true size of what the current GL context draws into. The window system's idea of the
// window size can run ahead of the surface (an X server without a window manager ignores
// fullscreen; the offscreen driver never resizes its surface), and drawing or reading back at
// a size the surface does not have loses the frame.

#include <glm/vec2.hpp>

namespace em {

/// Pixels of the current context's draw surface, asked of EGL or GLX; (0, 0) when neither has
/// a current context (the caller then trusts the window system).
glm::ivec2 CurrentGlSurfaceSize();

}  // namespace em
