#pragma once
// Hit testing: which UI element is under a screen point. Candidates are running graphics with
// raycastTarget on, on active objects, under a running root canvas of the active scene and not
// under a running CanvasGroup that blocks raycasts off; their screen rectangle must contain the
// point. The topmost is the one drawn last: highest canvas sortingOrder, then later in tree
// order. Transparency does not matter: an invisible image still takes touches.

#include <glm/glm.hpp>
#include <vector>

namespace em {

class Graphic;

namespace UiRaycaster {
/// The topmost graphic under `screenPoint` (pixels, bottom-left origin) on a screen of
/// `screenSize` pixels, or nullptr.
Graphic* RaycastTop(glm::vec2 screenPoint, glm::ivec2 screenSize);
/// Every graphic under the point, topmost first, appended to `out` (not cleared).
void RaycastAll(glm::vec2 screenPoint, glm::ivec2 screenSize, std::vector<Graphic*>& out);
}  // namespace UiRaycaster

}  // namespace em
