#pragma once
// Graphic: the base of everything a canvas draws (Image, Text). A graphic is also what the
// pointer hits: with raycastTarget on, its rectangle receives touches for its object, even when
// it is fully transparent (an invisible image is the usual touch area).

#include <glm/glm.hpp>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/render_types.h"
#include "platform/ui/rect_transform.h"

namespace em {

template <class T>
class TypeBuilder;

struct RenderFrame;

/// What a graphic needs to add itself to the frame's UI list.
struct UiDrawContext {
    /// The element's placement (its rectangle and the map to screen pixels).
    UiPlacement placement;
    /// Product of the group alphas above it, 0..1.
    float alpha = 1.0f;
    /// Height of the screen in pixels: the draw list's y runs down from the top.
    int screenHeight = 0;
};

class Graphic : public Component {
  public:
    static void Reflect(TypeBuilder<Graphic>& t);
    /// Tint, RGBA 0..1; its alpha multiplies the group alpha.
    Color color{1, 1, 1, 1};
    /// The pointer can hit this graphic's rectangle.
    bool raycastTarget = true;

    /// For callback lists: "SetRaycastTarget".
    void SetRaycastTarget(bool on) { raycastTarget = on; }
    /// Appends this graphic's draw items to frame.ui (nothing for a fully transparent one).
    virtual void AppendDraw(RenderFrame& frame, const UiDrawContext& context) const = 0;
};

/// A screen rectangle (bottom-left origin, +y up) as a draw-list rectangle (top-left origin,
/// y down) on a screen `screenHeight` pixels tall.
PixelRect ToPixelRect(const Rect& screenRect, int screenHeight);

}  // namespace em
