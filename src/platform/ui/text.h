#pragma once
// Text: a string drawn in the element's rectangle. fontSize is in canvas units (reference
// pixels), so text grows and shrinks with the canvas scale like everything else. Layout uses
// the font's exact metrics (the same in headless runs as in the window).

#include <glm/glm.hpp>
#include <string>

#include "platform/render/render_types.h"
#include "platform/ui/graphic.h"

namespace em {

template <class T>
class TypeBuilder;

class Font;

class Text : public Graphic {
  public:
    static void Reflect(TypeBuilder<Text>& t);
    /// UTF-8; '\n' starts a new line.
    std::string text;
    /// Em size in canvas units; a line is about 1.16 em tall.
    float fontSize = 32.0f;
    /// Placement of each line across the rectangle.
    TextAlign alignment = TextAlign::Left;
    /// Placement of the block down the rectangle.
    VerticalAlign verticalAlignment = VerticalAlign::Top;
    /// Breaks lines at spaces to fit the rectangle's width; off lets lines run past it.
    bool wrap = true;
    /// Body text or the display face for titles and big numbers ("font": "Bold").
    FontFace font = FontFace::Regular;

    /// For callback lists: "SetText".
    void SetText(std::string_view t) { text = t; }
    /// Width and height the text needs, canvas units, breaking lines to `maxWidth` when
    /// wrapping and maxWidth > 0. Measured with UiFont().
    glm::vec2 PreferredSize(float maxWidth = 0.0f) const;
    void AppendDraw(RenderFrame& frame, const UiDrawContext& context) const override;
};

/// The font UI text is measured with: the shipped fonts' metrics (both faces and the icons),
/// loaded on first use and kept read-only for the life of the process. Without the font file
/// it measures with estimates.
const Font& UiFont();

}  // namespace em
