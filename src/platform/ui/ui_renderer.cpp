/*
 * Hands each graphic of the shared UI walk its placement, inherited alpha and the screen height,
 * and lets it append its own draw items.
 */
#include "platform/ui/ui_renderer.h"

#include "platform/render/render_frame.h"
#include "platform/ui/ui_tree.h"

namespace em {

void AppendUi(RenderFrame& frame, glm::ivec2 pixelSize) {
    if (pixelSize.x <= 0 || pixelSize.y <= 0) return;
    detail::WalkUi(pixelSize, [&](Graphic& g, const detail::UiNode& node) {
        UiDrawContext context;
        context.placement = node.placement;
        context.alpha = node.groups.alpha;
        context.screenHeight = pixelSize.y;
        g.AppendDraw(frame, context);
    });
}

}  // namespace em
