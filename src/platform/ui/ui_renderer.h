#pragma once
// Drawing the UI: every running root canvas of the active scene, in draw order (sortingOrder,
// then tree order), each in tree order, appended to the frame's UI list. Group alpha is applied
// to every colour; fully transparent items are left out. The draw list is in pixels with a
// top-left origin and y down, so rectangles are flipped from the UI's bottom-left space here.

#include <glm/glm.hpp>

namespace em {

struct RenderFrame;

/// Appends the UI to frame.ui (and its strings to frame.textPool) for a drawable of
/// `pixelSize` pixels. Call after the scene renderer has built the frame. Allocates nothing
/// once the frame's lists have grown to size.
void AppendUi(RenderFrame& frame, glm::ivec2 pixelSize);

}  // namespace em
