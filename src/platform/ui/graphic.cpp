/*
 * Registers the fields shared by graphics and flips screen rectangles into draw-list space.
 */
#include "platform/ui/graphic.h"

#include "platform/content/reflection.h"

namespace em {

PixelRect ToPixelRect(const Rect& screenRect, int screenHeight) {
    // The top edge becomes the new y: y 100, height 50 on 1920 gives 1770.
    return {screenRect.x, static_cast<float>(screenHeight) - (screenRect.y + screenRect.height),
            screenRect.width, screenRect.height};
}

void Graphic::Reflect(TypeBuilder<Graphic>& t) {
    t.Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Operation("SetRaycastTarget", &Graphic::SetRaycastTarget);
}

}  // namespace em
