/*
 * Fills and reads the frame's draw lists, and holds the helpers for anti-aliasing names and for
 * projecting world points. Items stay small because text, line points and line styles go into
 * shared pools, and an item keeps only an offset and a count into them. Each Add method notes the
 * pool's size before appending, which makes that size the item's start. Clear empties items and
 * pools together, so offsets begin at zero again.
 */
#include "platform/render/render_frame.h"

namespace em {

std::string_view AntiAliasingName(AntiAliasing mode) {
    switch (mode) {
        case AntiAliasing::Off:
            return "off";
        case AntiAliasing::Msaa:
            return "msaa";
        case AntiAliasing::Fxaa:
            return "fxaa";
    }
    return "off";
}

// The match is a case-sensitive substring search, so a longer description containing "llvmpipe"
// still picks the filter, and an empty one gets multisampling.
AntiAliasing AutoAntiAliasing(std::string_view renderer) {
#ifdef __EMSCRIPTEN__
    (void)renderer;
    return AntiAliasing::Fxaa;
#else
    for (const std::string_view software : {"llvmpipe", "softpipe", "SwiftShader", "Software"})
        if (renderer.find(software) != std::string_view::npos) return AntiAliasing::Fxaa;
    return AntiAliasing::Msaa;
#endif
}

bool ParseAntiAliasing(std::string_view name, AntiAliasing& out) {
    // Compares against AntiAliasingName, so both directions agree on spelling. A new mode must be
    // added to this list too. On failure `out` keeps its old value.
    for (const AntiAliasing mode : {AntiAliasing::Off, AntiAliasing::Msaa, AntiAliasing::Fxaa}) {
        if (name == AntiAliasingName(mode)) {
            out = mode;
            return true;
        }
    }
    return false;
}

void RenderFrame::Clear() {
    meshes.clear();
    sprites.clear();
    particles.clear();
    lines.clear();
    linePoints.clear();
    lineColors.clear();
    lineWidths.clear();
    worldTexts.clear();
    ui.clear();
    textPool.clear();
}

// Appending can move the pool's storage, so a view from Text must not be kept across this call;
// the range stays good until Clear.
TextRange RenderFrame::AddString(std::string_view text) {
    TextRange range{static_cast<uint32_t>(textPool.size()), static_cast<uint32_t>(text.size())};
    textPool.append(text);
    return range;
}

std::string_view RenderFrame::Text(TextRange range) const {
    // Subtracting avoids 32-bit wrap-around: offset 4294967295 plus length 2 would add up to 1 and
    // seem to fit.
    if (range.offset > textPool.size() || range.length > textPool.size() - range.offset) {
        return {};
    }
    return std::string_view(textPool).substr(range.offset, range.length);
}

void RenderFrame::AddLine(std::span<const glm::vec3> points, float width, glm::vec4 startColor,
                          glm::vec4 endColor) {
    LineDraw line;
    line.firstPoint = static_cast<uint32_t>(linePoints.size());
    line.pointCount = static_cast<uint32_t>(points.size());
    line.width = width;
    line.startColor = startColor;
    line.endColor = endColor;
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    lines.push_back(line);
}

void RenderFrame::AddStyledLine(std::span<const glm::vec3> points,
                                std::span<const glm::vec4> colors, std::span<const float> widths) {
    // Checked before anything is appended, so a mismatch leaves every pool as it was.
    if (colors.size() != points.size() || widths.size() != points.size()) return;
    LineDraw line;
    line.firstPoint = static_cast<uint32_t>(linePoints.size());
    line.pointCount = static_cast<uint32_t>(points.size());
    // One index serves both style pools, which grow in step. It differs from firstPoint because
    // plain lines add no styles: after a plain line of 3 points, the first styled line has
    // firstPoint 3 and firstStyle 0.
    line.firstStyle = static_cast<uint32_t>(lineColors.size());
    linePoints.insert(linePoints.end(), points.begin(), points.end());
    lineColors.insert(lineColors.end(), colors.begin(), colors.end());
    lineWidths.insert(lineWidths.end(), widths.begin(), widths.end());
    lines.push_back(line);
}

void RenderFrame::AddWorldText(std::string_view text, glm::vec3 position, float size,
                               glm::vec4 color, TextAlign align, VerticalAlign verticalAlign,
                               FontFace face) {
    WorldTextDraw label;
    label.text = AddString(text);
    label.position = position;
    label.size = size;
    label.color = color;
    label.align = align;
    label.verticalAlign = verticalAlign;
    label.face = face;
    // maxScreenHeight and keepOnScreen keep their defaults; a caller who wants them sets them on
    // worldTexts.back().
    worldTexts.push_back(label);
}

void RenderFrame::AddUiRect(PixelRect rect, glm::vec4 color, ImageId image) {
    UiDraw item;
    item.kind = UiKind::Rect;
    item.rect = rect;
    item.color = color;
    item.image = image;
    ui.push_back(item);
}

void RenderFrame::AddUiText(std::string_view text, PixelRect rect, float pixelSize, glm::vec4 color,
                            TextAlign align, VerticalAlign verticalAlign, bool wrap,
                            FontFace face) {
    UiDraw item;
    item.kind = UiKind::Text;
    item.rect = rect;
    item.color = color;
    item.text = AddString(text);
    item.pixelSize = pixelSize;
    item.align = align;
    item.verticalAlign = verticalAlign;
    item.wrap = wrap;
    item.face = face;
    ui.push_back(item);
}

void RenderFrame::AddUiText(std::string_view text, glm::vec2 position, float pixelSize,
                            glm::vec4 color, TextAlign align, VerticalAlign verticalAlign,
                            FontFace face) {
    // Wrapping is off because a zero-width box gives no width to fit.
    AddUiText(text, PixelRect{position.x, position.y, 0.0f, 0.0f}, pixelSize, color, align,
              verticalAlign, false, face);
}

glm::vec3 WorldToScreen(const RenderCamera& camera, glm::vec3 world, glm::ivec2 pixelSize) {
    const glm::vec4 view = camera.view * glm::vec4(world, 1.0f);
    const glm::vec4 clip = camera.projection * view;
    // A perspective projection's w row says which way the camera looks: -z for a right-handed
    // view, +z for the game's left-handed one.
    const float forward = camera.projection[2][3] != 0.0f ? camera.projection[2][3] : -1.0f;
    // With glm::perspective the factor is -1, so view z = -5 gives depth 5. An orthographic
    // projection has 0 there and falls back to -1.
    const float depth = forward * view.z;
    if (clip.w == 0.0f) return {0.0f, 0.0f, depth};
    // Behind a perspective camera w is negative and x and y come out mirrored, so check depth
    // before using them. In front, ndc (0.5, 0.5) on 800 x 600 pixels gives (600, 150).
    const glm::vec2 ndc = glm::vec2(clip) / clip.w;
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(pixelSize.x),
            (0.5f - ndc.y * 0.5f) * static_cast<float>(pixelSize.y), depth};
}

}  // namespace em
