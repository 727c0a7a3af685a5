/*
 * Finds the graphics under a screen point by testing what the shared UI walk visits, so hits
 * follow the same order as drawing.
 */
#include "platform/ui/ui_raycaster.h"

#include <algorithm>

#include "platform/ui/ui_tree.h"

namespace em {

namespace {
bool Hits(const Graphic& g, const detail::UiNode& node, glm::vec2 point) {
    return g.raycastTarget && node.groups.blocksRaycasts &&
           node.placement.ScreenRect().Contains(point);
}
}  // namespace

Graphic* UiRaycaster::RaycastTop(glm::vec2 screenPoint, glm::ivec2 screenSize) {
    // Later in draw order is on top, so the last hit of the walk wins.
    Graphic* top = nullptr;
    detail::WalkUi(screenSize, [&](Graphic& g, const detail::UiNode& node) {
        if (Hits(g, node, screenPoint)) top = &g;
    });
    return top;
}

void UiRaycaster::RaycastAll(glm::vec2 screenPoint, glm::ivec2 screenSize,
                             std::vector<Graphic*>& out) {
    const size_t first = out.size();
    detail::WalkUi(screenSize, [&](Graphic& g, const detail::UiNode& node) {
        if (Hits(g, node, screenPoint)) out.push_back(&g);
    });
    // Only the part appended here is reversed. With X already in `out` and hits A then B in draw
    // order, the result is X, B, A.
    std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

}  // namespace em
