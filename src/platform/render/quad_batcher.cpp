#include "platform/render/quad_batcher.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

namespace em {
namespace {

// Labels are laid out at the size they appear on screen so the right bake is chosen; these
// bounds keep far labels from asking for sub-pixel glyphs and near ones for huge layouts.
constexpr float kMinLabelPixels = 6.0f;
constexpr float kMaxLabelPixels = 256.0f;
// Labels kept on screen stay this share of the screen width from its edges...
constexpr float kKeepOnScreenMargin = 0.03f;
// ...while at least this far in front of the camera (metres): a label the camera is about to
// pass goes by instead of sliding along the edge.
constexpr float kKeepOnScreenNearest = 2.0f;

// How far to move the span [lo, hi] to bring it inside [min, max]; a span wider than the
// room is centred on it.
float FitInside(float lo, float hi, float min, float max) {
    if (hi - lo > max - min) return 0.5f * (min + max) - 0.5f * (lo + hi);
    if (lo < min) return min - lo;
    if (hi > max) return max - hi;
    return 0.0f;
}

QuadVertex Corner(glm::vec3 position, glm::vec2 uv, uint32_t rgba) {
    return QuadVertex{position, uv, rgba};
}

// A camera-facing or fixed rectangle: corners bottom-left, bottom-right, top-right, top-left.
std::array<QuadVertex, 4> Rectangle(glm::vec3 centre, glm::vec3 halfRight, glm::vec3 halfUp,
                                    glm::vec4 uvRect, uint32_t rgba) {
    return {Corner(centre - halfRight - halfUp, {uvRect.x, uvRect.w}, rgba),
            Corner(centre + halfRight - halfUp, {uvRect.z, uvRect.w}, rgba),
            Corner(centre + halfRight + halfUp, {uvRect.z, uvRect.y}, rgba),
            Corner(centre - halfRight + halfUp, {uvRect.x, uvRect.y}, rgba)};
}

glm::vec4 SolidUvRect(const Font& font) {
    const glm::vec2 uv = font.Atlas().solidUv;
    return {uv.x, uv.y, uv.x, uv.y};
}

// Top edge of a text block of `blockHeight` placed in rect (or around the point rect.y).
float BlockTop(const PixelRect& rect, VerticalAlign align, float blockHeight) {
    switch (align) {
        case VerticalAlign::Top:
            return rect.y;
        case VerticalAlign::Middle:
            return rect.y + 0.5f * (rect.height - blockHeight);
        case VerticalAlign::Bottom:
            return rect.y + rect.height - blockHeight;
    }
    return rect.y;
}

float AnchorX(const PixelRect& rect, TextAlign align) {
    switch (align) {
        case TextAlign::Left:
            return rect.x;
        case TextAlign::Center:
            return rect.x + 0.5f * rect.width;
        case TextAlign::Right:
            return rect.x + rect.width;
    }
    return rect.x;
}

}  // namespace

uint32_t PackColor(glm::vec4 color) {
    const auto channel = [](float v) {
        return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    return channel(color.r) | channel(color.g) << 8 | channel(color.b) << 16 |
           channel(color.a) << 24;
}

void QuadBatcher::Clear() {
    vertices_.clear();
    batches_.clear();
}

void QuadBatcher::AddQuad(ImageId image, const std::array<QuadVertex, 4>& corners) {
    if (batches_.empty() || batches_.back().image != image) {
        batches_.push_back({image, static_cast<uint32_t>(vertices_.size()), 0});
    }
    vertices_.insert(vertices_.end(),
                     {corners[0], corners[1], corners[2], corners[0], corners[2], corners[3]});
    batches_.back().vertexCount += 6;
}

void QuadBatcher::SortFarToNear(glm::vec3 eye, size_t count, const auto& positionOf) {
    order_.resize(count);
    distances_.resize(count);
    std::iota(order_.begin(), order_.end(), 0u);
    for (size_t i = 0; i < count; ++i) {
        const glm::vec3 d = positionOf(i) - eye;
        distances_[i] = glm::dot(d, d);
    }
    // Items at equal distance keep the game's order. (std::stable_sort would do the same but
    // allocates a buffer on every call.)
    std::sort(order_.begin(), order_.end(), [&](uint32_t a, uint32_t b) {
        return distances_[a] != distances_[b] ? distances_[a] > distances_[b] : a < b;
    });
}

void QuadBatcher::AddWorldItems(const RenderFrame& frame, const Font& font, glm::ivec2 pixelSize,
                                WorldItems which) {
    // The view matrix's rows are the camera's axes in world space.
    const glm::mat4& view = frame.camera.view;
    const glm::vec3 right(view[0][0], view[1][0], view[2][0]);
    const glm::vec3 up(view[0][1], view[1][1], view[2][1]);
    using W = WorldItems;
    const bool flat = which != W::Particles && which != W::Labels;
    const bool particles = which == W::All || which == W::Particles || which == W::AllButLabels;
    const bool labels = which == W::All || which == W::AllButParticles || which == W::Labels;
    if (flat) AddSprites(frame, font, right, up);
    if (particles) AddParticles(frame, font, right, up);
    if (flat) AddLines(frame, font, right);
    if (labels) AddWorldTexts(frame, font, pixelSize, right, up);
}

void QuadBatcher::AddSprites(const RenderFrame& frame, const Font& font, glm::vec3 right,
                             glm::vec3 up) {
    const auto& sprites = frame.sprites;
    SortFarToNear(frame.camera.position, sprites.size(),
                  [&](size_t i) { return sprites[i].position; });
    for (uint32_t index : order_) {
        const SpriteDraw& s = sprites[index];
        const glm::vec3 r = (s.faceCamera ? right : s.right) * (0.5f * s.size.x);
        const glm::vec3 u = (s.faceCamera ? up : s.up) * (0.5f * s.size.y);
        const bool plain = !s.image.IsValid();
        AddQuad(
            plain ? kFontAtlasImage : s.image,
            Rectangle(s.position, r, u, plain ? SolidUvRect(font) : s.uvRect, PackColor(s.color)));
    }
}

void QuadBatcher::AddParticles(const RenderFrame& frame, const Font& font, glm::vec3 right,
                               glm::vec3 up) {
    const auto& particles = frame.particles;
    SortFarToNear(frame.camera.position, particles.size(),
                  [&](size_t i) { return particles[i].position; });
    for (uint32_t index : order_) {
        const ParticleDraw& p = particles[index];
        const float half = 0.5f * p.size;
        const bool dot = !p.image.IsValid();
        AddQuad(
            dot ? kFontAtlasImage : p.image,
            Rectangle(p.position, right * half, up * half,
                      dot ? font.Atlas().dotUvRect : glm::vec4(0, 0, 1, 1), PackColor(p.color)));
    }
}

void QuadBatcher::AddLines(const RenderFrame& frame, const Font& font, glm::vec3 cameraRight) {
    const glm::vec2 uv = font.Atlas().solidUv;
    const glm::vec3 eye = frame.camera.position;
    for (const LineDraw& line : frame.lines) {
        if (line.pointCount < 2 ||
            static_cast<size_t>(line.firstPoint) + line.pointCount > frame.linePoints.size()) {
            continue;
        }
        const glm::vec3* p = frame.linePoints.data() + line.firstPoint;
        const uint32_t n = line.pointCount;
        float total = 0.0f;
        for (uint32_t i = 1; i < n; ++i)
            total += glm::length(p[i] - p[i - 1]);
        const bool styled = line.firstStyle != LineDraw::kNoLineStyle &&
                            static_cast<size_t>(line.firstStyle) + n <= frame.lineColors.size() &&
                            static_cast<size_t>(line.firstStyle) + n <= frame.lineWidths.size();
        const auto halfAt = [&](uint32_t i) {
            return 0.5f * (styled ? frame.lineWidths[line.firstStyle + i] : line.width);
        };
        // Each point's side vector is perpendicular to the line and to the view ray, so the
        // strip shows its full width from wherever it is seen.
        const auto sideAt = [&](uint32_t i, glm::vec3 fallback) {
            const glm::vec3 tangent = p[std::min(i + 1, n - 1)] - p[i > 0 ? i - 1 : 0];
            const glm::vec3 side = glm::cross(tangent, eye - p[i]);
            const float length = glm::length(side);
            return length > 1e-6f ? side * (halfAt(i) / length) : fallback;
        };
        glm::vec3 side = sideAt(0, cameraRight * halfAt(0));
        float along = 0.0f;
        uint32_t color = PackColor(styled ? frame.lineColors[line.firstStyle] : line.startColor);
        for (uint32_t i = 0; i + 1 < n; ++i) {
            const float step = glm::length(p[i + 1] - p[i]);
            const float t = total > 0.0f ? (along + step) / total : 1.0f;
            const float sideLength = glm::length(side);
            const glm::vec3 nextSide =
                sideAt(i + 1, sideLength > 1e-9f ? side * (halfAt(i + 1) / sideLength)
                                                 : cameraRight * halfAt(i + 1));
            const uint32_t nextColor =
                PackColor(styled ? frame.lineColors[line.firstStyle + i + 1]
                                 : glm::mix(line.startColor, line.endColor, t));
            AddQuad(kFontAtlasImage,
                    {Corner(p[i] - side, uv, color), Corner(p[i] + side, uv, color),
                     Corner(p[i + 1] + nextSide, uv, nextColor),
                     Corner(p[i + 1] - nextSide, uv, nextColor)});
            side = nextSide;
            color = nextColor;
            along += step;
        }
    }
}

// How far to move a label's anchor (world space, in the plane facing the camera) so that its
// laid-out block stays inside the screen's margins.
static glm::vec3 OnScreenShift(const RenderFrame& frame, const std::vector<GlyphQuad>& glyphs,
                               glm::vec3 anchor, float depth, float screenPerLayout,
                               glm::ivec2 pixelSize, glm::vec3 right, glm::vec3 up) {
    // The laid-out block around the anchor (layout pixels, y down).
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (const GlyphQuad& g : glyphs) {
        lo = glm::min(lo, g.min);
        hi = glm::max(hi, g.max);
    }
    // Screen pixels per metre across and up at the label's depth, and the anchor's place in
    // pixels from the middle of the screen (+y up).
    const glm::vec2 screen(pixelSize);
    const float across = frame.camera.projection[0][0] * 0.5f * screen.x / depth;
    const float upward = frame.camera.projection[1][1] * 0.5f * screen.y / depth;
    const glm::vec3 v(frame.camera.view * glm::vec4(anchor, 1.0f));
    const glm::vec2 centre(v.x * across, v.y * upward);
    const float margin = kKeepOnScreenMargin * screen.x;
    const glm::vec2 room = 0.5f * screen - margin;
    const float dx = FitInside(centre.x + lo.x * screenPerLayout, centre.x + hi.x * screenPerLayout,
                               -room.x, room.x);
    const float dy = FitInside(centre.y - hi.y * screenPerLayout, centre.y - lo.y * screenPerLayout,
                               -room.y, room.y);
    return right * (dx / across) + up * (dy / upward);
}

void QuadBatcher::AddWorldTexts(const RenderFrame& frame, const Font& font, glm::ivec2 pixelSize,
                                glm::vec3 right, glm::vec3 up) {
    const glm::mat4& view = frame.camera.view;
    // Pixels per metre at one metre in front of a perspective camera.
    const float pixelsPerMetre = frame.camera.projection[1][1] * 0.5f * pixelSize.y;
    const bool perspective = frame.camera.projection[2][3] != 0.0f;
    for (const WorldTextDraw& label : frame.worldTexts) {
        const std::string_view text = frame.Text(label.text);
        if (text.empty() || label.size <= 0.0f) continue;
        // The projection says which way the camera looks: -z in a right-handed view, +z in
        // the game's left-handed one (its w row carries the sign).
        const float forward = perspective ? frame.camera.projection[2][3] : -1.0f;
        const float depth = forward * (view * glm::vec4(label.position, 1.0f)).z;
        if (perspective && depth <= 0.0f) continue;  // behind the camera
        const float onScreen = label.size * pixelsPerMetre / (perspective ? depth : 1.0f);
        // A label with a limit is drawn smaller in the world once it would pass it on screen.
        const float limit = label.maxScreenHeight * static_cast<float>(pixelSize.y);
        const float shown = label.maxScreenHeight > 0.0f ? std::min(onScreen, limit) : onScreen;
        const float worldSize = onScreen > 0.0f ? label.size * (shown / onScreen) : label.size;
        const float px = std::clamp(shown, kMinLabelPixels, kMaxLabelPixels);
        const float metresPerPixel = worldSize / px;
        const float blockHeight = font.MeasureText(text, px, 0.0f, label.face).y;
        const float top = BlockTop(PixelRect{0, 0, 0, 0}, label.verticalAlign, blockHeight);
        glyphs_.clear();
        font.LayoutText(text, px, {0.0f, top}, label.align, 0.0f, false, glyphs_, label.face);
        const uint32_t rgba = PackColor(label.color);
        glm::vec3 anchor = label.position;
        if (label.keepOnScreen && perspective && depth >= kKeepOnScreenNearest && !glyphs_.empty())
            anchor +=
                OnScreenShift(frame, glyphs_, anchor, depth, shown / px, pixelSize, right, up);
        // Layout y grows down; world up is the opposite way.
        const auto at = [&](float x, float y) {
            return anchor + right * (x * metresPerPixel) - up * (y * metresPerPixel);
        };
        for (const GlyphQuad& g : glyphs_) {
            AddQuad(kFontAtlasImage, {Corner(at(g.min.x, g.max.y), {g.uvMin.x, g.uvMax.y}, rgba),
                                      Corner(at(g.max.x, g.max.y), g.uvMax, rgba),
                                      Corner(at(g.max.x, g.min.y), {g.uvMax.x, g.uvMin.y}, rgba),
                                      Corner(at(g.min.x, g.min.y), g.uvMin, rgba)});
        }
    }
}

void QuadBatcher::AddUiItems(const RenderFrame& frame, const Font& font) {
    for (const UiDraw& item : frame.ui) {
        const uint32_t rgba = PackColor(item.color);
        const PixelRect& r = item.rect;
        if (item.kind == UiKind::Rect) {
            if (r.width <= 0.0f || r.height <= 0.0f) continue;
            const bool plain = !item.image.IsValid();
            const glm::vec4 uv = plain ? SolidUvRect(font) : item.uvRect;
            AddQuad(plain ? kFontAtlasImage : item.image,
                    {Corner({r.x, r.y, 0}, {uv.x, uv.y}, rgba),
                     Corner({r.x + r.width, r.y, 0}, {uv.z, uv.y}, rgba),
                     Corner({r.x + r.width, r.y + r.height, 0}, {uv.z, uv.w}, rgba),
                     Corner({r.x, r.y + r.height, 0}, {uv.x, uv.w}, rgba)});
            continue;
        }
        const std::string_view text = frame.Text(item.text);
        if (text.empty()) continue;
        const float maxWidth = item.wrap ? r.width : 0.0f;
        const float blockHeight =
            item.verticalAlign == VerticalAlign::Top
                ? 0.0f
                : font.MeasureText(text, item.pixelSize, maxWidth, item.face).y;
        const glm::vec2 anchor(AnchorX(r, item.align),
                               BlockTop(r, item.verticalAlign, blockHeight));
        glyphs_.clear();
        font.LayoutText(text, item.pixelSize, anchor, item.align, maxWidth, true, glyphs_,
                        item.face);
        for (const GlyphQuad& g : glyphs_) {
            AddQuad(kFontAtlasImage, {Corner({g.min.x, g.min.y, 0}, g.uvMin, rgba),
                                      Corner({g.max.x, g.min.y, 0}, {g.uvMax.x, g.uvMin.y}, rgba),
                                      Corner({g.max.x, g.max.y, 0}, g.uvMax, rgba),
                                      Corner({g.min.x, g.max.y, 0}, {g.uvMin.x, g.uvMax.y}, rgba)});
        }
    }
}

}  // namespace em
