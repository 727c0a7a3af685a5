/*
 * Turns an image into rectangles in the frame's UI list, each with its part of the picture.
 * AppendDraw first tries nine slices for a sliced sprite, and otherwise draws one rectangle that
 * FilledArea may have cropped. Both helpers work in screen space with y up, and ToPixelRect flips
 * the result only when a draw item is built.
 */
#include "platform/ui/image.h"

#include "platform/content/reflection.h"

#include <algorithm>
#include <cmath>

#include "platform/render/image_library.h"
#include "platform/render/render_frame.h"

namespace em {

// Crops the rectangle and its uv by the same share, so a partly filled picture is cut off rather
// than squashed. Types other than Filled pass through whole.
void Image::FilledArea(const Rect& screenRect, Rect& shown, glm::vec4& uv) const {
    shown = screenRect;
    uv = uvRect;
    if (imageType != ImageType::Filled) return;
    const float amount = std::clamp(fillAmount, 0.0f, 1.0f);
    const bool fromEnd = fillOrigin == 1;
    if (fillMethod == FillMethod::Horizontal) {
        shown.width = screenRect.width * amount;
        // Filling from the right keeps the right edge fixed: at x 0, width 200 and amount 0.25,
        // the shown part is x 150, width 50, with u from 0.75 to 1 of a full uvRect.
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

// Cuts the rectangle into up to nine pieces, written to the front of `out`, and returns how many.
// The border is read as left, bottom, right, top in picture pixels. A return of 0 makes AppendDraw
// draw the picture in one piece.
int Image::Slices(const Rect& screenRect, glm::ivec2 pictureSize, glm::vec2 pixelsPerUnit,
                  Slice (&out)[9]) const {
    if (pictureSize.x <= 0 || pictureSize.y <= 0) return 0;
    const glm::vec4 b = glm::max(border, glm::vec4(0.0f));
    const glm::vec2 picture(pictureSize);
    // The border in the picture (uv), kept inside the part uvRect shows: a border wider than
    // the picture would otherwise show the far edge mirrored into the middle.
    float uL = b.x / picture.x, uR = b.z / picture.x;
    float vB = b.y / picture.y, vT = b.w / picture.y;
    const float uSpan = std::abs(uvRect.z - uvRect.x), vSpan = std::abs(uvRect.w - uvRect.y);
    // Both sides shrink by one factor, which keeps their proportion: borders of 80 and 40 on a
    // picture 100 wide become about 67 and 33. The second test avoids dividing by zero.
    if (uL + uR > uSpan && uL + uR > 0.0f) {
        const float f = uSpan / (uL + uR);
        uL *= f;
        uR *= f;
    }
    if (vB + vT > vSpan && vB + vT > 0.0f) {
        const float f = vSpan / (vB + vT);
        vB *= f;
        vT *= f;
    }
    // The border on screen: picture pixels x borderScale canvas units x the canvas scale.
    const glm::vec2 perPixel = glm::abs(pixelsPerUnit) * std::max(borderScale, 0.0f);
    // Starts from the uv border already limited above, so screen and picture borders stay matched.
    // A 20 pixel border at borderScale 1 and scale 1.5 covers 30 screen pixels.
    float left = uL * picture.x * perPixel.x, right = uR * picture.x * perPixel.x;
    float bottom = vB * picture.y * perPixel.y, top = vT * picture.y * perPixel.y;
    const float w = screenRect.width, h = screenRect.height;
    // On a rectangle too small for both borders they share its width: 30 and 30 in 40 become 20
    // each, and the middle column vanishes. The uv stays as it is, so the corners are squeezed,
    // not cropped.
    if (left + right > w && left + right > 0.0f) {
        const float f = w / (left + right);
        left *= f;
        right *= f;
    }
    if (bottom + top > h && bottom + top > 0.0f) {
        const float f = h / (bottom + top);
        bottom *= f;
        top *= f;
    }
    const float xs[4] = {screenRect.x, screenRect.x + left, screenRect.x + w - right,
                         screenRect.x + w};
    const float ys[4] = {screenRect.y, screenRect.y + bottom, screenRect.y + h - top,
                         screenRect.y + h};
    const float us[4] = {uvRect.x, uvRect.x + uL, uvRect.z - uR, uvRect.z};
    // Screen y runs up, v runs down the picture: the bottom row is the picture's last.
    const float vs[4] = {uvRect.w, uvRect.w - vB, uvRect.y + vT, uvRect.y};
    int n = 0;
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const Rect r{xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]};
            // Empty pieces are dropped; with no border at all only the centre remains, covering
            // the whole rectangle.
            if (r.width <= 0.0f || r.height <= 0.0f) continue;
            // The higher row index gives the smaller v, so v still runs from the piece's top edge
            // to its bottom.
            out[n++] = {r, {us[col], vs[row + 1], us[col + 1], vs[row]}};
        }
    }
    return n;
}

void Image::AppendDraw(RenderFrame& frame, const UiDrawContext& context) const {
    const float a = color.a * context.alpha;
    if (a <= 0.0f) return;
    if (imageType == ImageType::Sliced && !image.IsValid()) {
        // Slicing needs the picture's size, known by name; a picture handed over by code is
        // drawn stretched.
        const ImageLibrary* library = ImageLibrary::Current();
        const glm::ivec2 size = library ? library->Size(sprite) : glm::ivec2(0);
        Slice slices[9];
        const int n = Slices(context.placement.ScreenRect(), size, context.placement.scale, slices);
        if (n > 0) {
            const ImageId id = ImageLibrary::Resolve(sprite);
            for (int i = 0; i < n; ++i) {
                UiDraw d;
                d.kind = UiKind::Rect;
                d.rect = ToPixelRect(slices[i].rect, context.screenHeight);
                d.color = {color.r, color.g, color.b, a};
                d.image = id;
                d.uvRect = slices[i].uv;
                frame.ui.push_back(d);
            }
            // Leaves here so the whole picture is not drawn again over its slices.
            return;
        }
    }
    Rect shown;
    glm::vec4 uv;
    FilledArea(context.placement.ScreenRect(), shown, uv);
    if (shown.width <= 0.0f || shown.height <= 0.0f) return;
    UiDraw d;
    d.kind = UiKind::Rect;
    d.rect = ToPixelRect(shown, context.screenHeight);
    d.color = {color.r, color.g, color.b, a};
    // A valid picture set by code wins over the sprite name.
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
        .Field("border", &Image::border)
        .Field("borderScale", &Image::borderScale)
        .Operation("SetFillAmount", &Image::SetFillAmount);
}

}  // namespace em
