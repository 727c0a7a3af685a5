#pragma once
// Image: a coloured rectangle, optionally showing an image, and optionally only partly filled
// (a progress bar) or nine-sliced (a panel or button of any size from one small picture).
// Filling cuts the rectangle and the image's part shown alike, so the picture is revealed
// rather than squashed. Slicing keeps the picture's border (its rounded corners and edges) at
// a fixed size and stretches only the middle, so corners stay crisp at any size.

#include <cstdint>
#include <string>

#include "platform/render/render_types.h"
#include "platform/ui/graphic.h"

namespace em {

template <class T>
class TypeBuilder;

/// Whether an image shows whole (stretched), filled to fillAmount, or nine-sliced.
enum class ImageType : uint8_t { Simple, Filled, Sliced };
/// Direction a filled image grows in.
enum class FillMethod : uint8_t { Horizontal, Vertical };

class Image : public Graphic {
  public:
    static void Reflect(TypeBuilder<Image>& t);
    /// Name of the picture shown: its path under content/images without ".png" ("ui/panel").
    /// Looked up in the current ImageLibrary when drawn. Empty: a plain rectangle of `color`.
    std::string sprite;
    /// The picture drawn when set by code (it wins over `sprite`); none: `sprite` is used.
    ImageId image;
    /// Region of the picture shown: (u0, v0, u1, v1), v = 0 at its top row.
    glm::vec4 uvRect{0.0f, 0.0f, 1.0f, 1.0f};
    /// Whole or filled ("imageType" in content: "type" names the component there).
    ImageType imageType = ImageType::Simple;
    /// Direction a Filled image grows in.
    FillMethod fillMethod = FillMethod::Horizontal;
    /// 0 grows from the left (Horizontal) or bottom (Vertical); 1 from the right or top.
    int fillOrigin = 0;
    /// Filled share of the rectangle, 0..1 (clamped when drawn).
    float fillAmount = 1.0f;
    /// Sliced: widths of the picture's border that keep their size, in the picture's own
    /// pixels: (left, bottom, right, top). Negative widths count as 0.
    glm::vec4 border{0.0f};
    /// Sliced: canvas units per picture pixel of the border (2 draws the corners twice as
    /// large). The border scales with the canvas like everything else on it.
    float borderScale = 1.0f;

    /// For callback lists: "SetFillAmount".
    void SetFillAmount(float amount) { fillAmount = amount; }
    /// The shown part of a rectangle after filling (screen space, +y up), with its uv range.
    void FilledArea(const Rect& screenRect, Rect& shown, glm::vec4& uv) const;
    /// One piece of a sliced image: a screen rectangle (+y up) and the part of the picture on it.
    struct Slice {
        Rect rect;
        glm::vec4 uv{0.0f};
    };
    /// The up to nine pieces of a Sliced image over `screenRect` for a picture of
    /// `pictureSize` pixels drawn at `pixelsPerUnit` screen pixels per canvas unit (x, y).
    /// Where the rectangle is narrower (or lower) than its two borders, both shrink alike so
    /// they meet; empty pieces are left out. Returns how many were written to `out`.
    int Slices(const Rect& screenRect, glm::ivec2 pictureSize, glm::vec2 pixelsPerUnit,
               Slice (&out)[9]) const;
    void AppendDraw(RenderFrame& frame, const UiDrawContext& context) const override;
};

}  // namespace em
