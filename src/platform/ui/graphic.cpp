#include "platform/ui/graphic.h"

namespace em {

PixelRect ToPixelRect(const Rect& screenRect, int screenHeight) {
    return {screenRect.x, static_cast<float>(screenHeight) - (screenRect.y + screenRect.height),
            screenRect.width, screenRect.height};
}

}  // namespace em
