#pragma once
// Turns the flat items of a RenderFrame (sprites, particles, lines, world labels, the UI) into
// triangles with texture coordinates, grouped into runs that share one image. Pure CPU work
// with no GPU calls, so any backend can upload the result and tests can inspect it.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/font.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_types.h"

namespace em {

/// Stands for the font atlas in a QuadBatch; never handed out by a backend. Untextured items
/// use the atlas's solid block so they batch together with text.
inline constexpr ImageId kFontAtlasImage{0xFFFFFFFFu};

/// One corner ready for upload: 24 bytes.
struct QuadVertex {
    /// World space (3D pass) or pixels with z = 0 (UI pass).
    glm::vec3 position;
    /// Texture coordinates, v down.
    glm::vec2 uv;
    /// Colour as bytes r, g, b, a in memory order.
    uint32_t rgba;
};

/// A run of consecutive vertices drawn with one image.
struct QuadBatch {
    /// The image, or kFontAtlasImage.
    ImageId image;
    /// Index of the first vertex in QuadBatcher::Vertices().
    uint32_t firstVertex = 0;
    /// A multiple of 6: two triangles per quad.
    uint32_t vertexCount = 0;
};

/// Packs an RGBA 0..1 colour into QuadVertex::rgba.
uint32_t PackColor(glm::vec4 color);

/// Which world items AddWorldItems adds: particles can go in a pass of their own (soft
/// particles read the depth of everything drawn before them), and labels too (drawn after the
/// anti-aliasing filter, so it does not blur them).
enum class WorldItems : uint8_t {
    All,
    AllButParticles,
    Particles,
    Labels,
    AllButLabels,
    AllButParticlesAndLabels,
};

/// Builds quad geometry for one pass at a time; reuse one instance so a warm frame does not
/// allocate.
class QuadBatcher {
  public:
    /// Forgets the previous pass, keeping capacity.
    void Clear();
    /// Appends one quad whose corners go round its edge (either direction; nothing is culled).
    void AddQuad(ImageId image, const std::array<QuadVertex, 4>& corners);
    /// The 3D pass: sprites and particles far to near, then lines, then labels. pixelSize is
    /// the screen size, used to pick a crisp glyph size for labels.
    void AddWorldItems(const RenderFrame& frame, const Font& font, glm::ivec2 pixelSize,
                       WorldItems which = WorldItems::All);
    /// The UI pass, in list order, in pixels.
    void AddUiItems(const RenderFrame& frame, const Font& font);

    /// Six vertices per quad, in drawing order.
    const std::vector<QuadVertex>& Vertices() const { return vertices_; }
    /// Runs of vertices by image, in drawing order.
    const std::vector<QuadBatch>& Batches() const { return batches_; }
    /// Quads added since Clear.
    int QuadCount() const { return static_cast<int>(vertices_.size() / 6); }

  private:
    void AddSprites(const RenderFrame& frame, const Font& font, glm::vec3 right, glm::vec3 up);
    void AddParticles(const RenderFrame& frame, const Font& font, glm::vec3 right, glm::vec3 up);
    void AddLines(const RenderFrame& frame, const Font& font, glm::vec3 cameraRight);
    void AddWorldTexts(const RenderFrame& frame, const Font& font, glm::ivec2 pixelSize,
                       glm::vec3 right, glm::vec3 up);
    void SortFarToNear(glm::vec3 eye, size_t count, const auto& positionOf);

    std::vector<QuadVertex> vertices_;
    std::vector<QuadBatch> batches_;
    std::vector<uint32_t> order_;
    std::vector<float> distances_;
    std::vector<GlyphQuad> glyphs_;
};

}  // namespace em
