#pragma once
// Turns the running renderers of the scene into the frame's draw list, seen from the main
// camera, and hands it to a render backend. The UI is added by the UI layer afterwards.

#include "platform/render/render_frame.h"

namespace em {

class RenderBackend;

class SceneRenderer {
  public:
    /// Fills `frame` (cleared first) from the scene; `pixelSize` is the drawable.
    void Build(RenderFrame& frame, glm::ivec2 pixelSize);
};

}  // namespace em
