/*
 * Measures UI strings and turns them into draw items. Measuring and drawing read the same fields
 * of the element, so layout and picture agree, but measuring stays in canvas units while drawing
 * converts to pixels through the element's placement.
 */
#include "platform/ui/text.h"

#include "platform/content/reflection.h"

#include <cmath>

#include "platform/core/log.h"
#include "platform/render/font.h"
#include "platform/render/render_frame.h"

namespace em {

const Font& UiFont() {
    // Metrics only: a few hundred kilobytes read once, shared by every Text for the process.
    static const Font font = [] {
        std::string error;
        Font f = Font::Load(Font::kDefaultPath, Font::Bake::MetricsOnly, &error);
        if (!f.IsLoaded()) Log::Warning("UI text is measured with estimates: " + error);
        return f;
    }();
    return font;
}

glm::vec2 Text::PreferredSize(float maxWidth) const {
    // A width limit of 0 means no limit, so with wrap off the caller's maxWidth has no effect.
    return UiFont().MeasureText(text, fontSize, wrap ? maxWidth : 0.0f, font);
}

void Text::AppendDraw(RenderFrame& frame, const UiDrawContext& context) const {
    const float a = color.a * context.alpha;
    if (a <= 0.0f || text.empty()) return;
    if (context.placement.rect.width < 0.0f || context.placement.rect.height < 0.0f) return;
    // Text is not stretched: its em size follows the vertical scale of the element.
    const float pixelSize = fontSize * std::abs(context.placement.scale.y);
    // The negated test also rejects a NaN size, which `pixelSize <= 0` would let through.
    if (!(pixelSize > 0.0f)) return;
    const Rect screen = context.placement.ScreenRect();
    // The group's alpha is already multiplied into `a`: colour alpha 0.8 in a group at 0.5 is sent
    // as 0.4.
    frame.AddUiText(text, ToPixelRect(screen, context.screenHeight), pixelSize,
                    {color.r, color.g, color.b, a}, alignment, verticalAlignment, wrap, font);
}

void Text::Reflect(TypeBuilder<Text>& t) {
    t.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("verticalAlignment", &Text::verticalAlignment)
        .Field("wrap", &Text::wrap)
        .Field("font", &Text::font)
        .Operation("SetText", &Text::SetText);
}

}  // namespace em
