#pragma once
// A backend that draws nothing: headless runs, tests and bots. It still checks and hands out
// ids and measures text with the real font, so a headless run lays out its UI exactly as a
// windowed one.

#include <unordered_set>

#include "platform/render/render_backend.h"

namespace em {

/// RenderBackend for runs without a window. Every call is cheap; Render counts frames and plans
/// the mesh passes as a window would (culling included), so Stats() tells the draw calls and
/// triangles of each pass's meshes.
class NullRenderBackend final : public RenderBackend {
  public:
    /// pixelSize is the screen the UI believes it has; fontPath is read for metrics only (a
    /// missing font is logged and text is measured with estimates).
    explicit NullRenderBackend(glm::ivec2 pixelSize = {1280, 720},
                               const std::string& fontPath = Font::kDefaultPath);

    /// Pretends the screen changed size.
    void SetPixelSize(glm::ivec2 pixelSize) { pixelSize_ = pixelSize; }
    /// Number of Render calls so far.
    int FramesRendered() const { return frames_; }

    // RenderBackend (documented there).
    MeshId CreateMesh(const MeshData& mesh) override;
    bool UpdateMesh(MeshId id, const MeshData& mesh) override;
    void DestroyMesh(MeshId id) override;
    ImageId CreateImage(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyImage(ImageId id) override;
    void Render(const RenderFrame& frame) override;
    glm::ivec2 PixelSize() const override { return pixelSize_; }
    /// Always false: there are no pixels.
    bool Screenshot(const std::string& pngPath, std::string* error = nullptr) override;
    RenderStats Stats() const override { return stats_; }
    const Font& TextFont() const override { return font_; }

  private:
    glm::ivec2 pixelSize_;
    Font font_;
    uint32_t nextMesh_ = kFirstRuntimeMeshId;
    uint32_t nextImage_ = 1;
    std::unordered_set<uint32_t> meshes_;
    std::unordered_set<uint32_t> images_;
    int frames_ = 0;
    MeshPasses passes_;
    RenderStats stats_;
};

}  // namespace em
