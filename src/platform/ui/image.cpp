#include "platform/ui/image.h"

#include "platform/content/reflection.h"

#include <algorithm>

#include "platform/render/image_library.h"
#include "platform/render/render_frame.h"

namespace em {

void Image::FilledArea(const Rect& screenRect, Rect& shown, glm::vec4& uv) const {
    shown = screenRect;
    uv = uvRect;
    if (imageType != ImageType::Filled) return;
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    const bool fromEnd = fillOrigin == 1;
    if (fillMethod == FillMethod::Horizontal) {
        shown.width = screenRect.width * amount;
        if (fromEnd) shown.x = screenRect.x + screenRect.width - shown.width;
        const float u = uvRect.x + (uvRect.z - uvRect.x) * amount;
        const float uFromEnd = uvRect.z - (uvRect.z - uvRect.x) * amount;
        if (fromEnd) {
            uv.x = uFromEnd;
        } else {
            uv.z = u;
        }
    } else {
        shown.height = screenRect.height * amount;
        if (fromEnd) shown.y = screenRect.y + screenRect.height - shown.height;
        // v runs down the picture while screen y runs up: the bottom of the rectangle is v1.
        const float span = (uvRect.w - uvRect.y) * amount;
        if (fromEnd) {
            uv.w = uvRect.y + span;
        } else {
            uv.y = uvRect.w - span;
        }
    }
}

void Image::AppendDraw(RenderFrame& frame, const UiDrawContext& context) const {
    const float a = color.a * context.alpha;
    if (a <= 0.0f) return;
    Rect shown;
    glm::vec4 uv;
    FilledArea(context.placement.ScreenRect(), shown, uv);
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    UiDraw d;
    d.kind = UiKind::Rect;
    d.rect = ToPixelRect(shown, context.screenHeight);
    d.color = {color.r, color.g, color.b, a};
    d.image = image.IsValid() ? image : ImageLibrary::Resolve(sprite);
    d.uvRect = uv;
    frame.ui.push_back(d);
}

void Image::Reflect(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("uvRect", &Image::uvRect)
        .Field("imageType", &Image::imageType)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillAmount", &Image::fillAmount)
        .Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace em
