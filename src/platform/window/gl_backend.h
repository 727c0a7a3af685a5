#pragma once
// The OpenGL 3.3 core backend. Created and owned by the Window, which keeps its context
// current for the backend's whole life; game code reaches it only as a RenderBackend.
//
// A frame: the sun's shadow map (the opaque casters inside its box, depth only); into a
// multisampled target, or a plain one the anti-aliasing filter reads: clear, the gradient sky,
// the opaque meshes the camera's view touches grouped by mesh and drawn instanced, transparent
// meshes far to near, additive ones, sprites, lines, labels and particles as batched quads
// (particles soft against the resolved depth when the depth texture is on); resolved or
// filtered into the window (with the filter, labels are drawn after it, hidden where the scene
// is nearer); then the UI in pixels, in list order, with depth testing off.

#include <memory>
#include <string>
#include <string_view>

#include "platform/render/render_backend.h"

namespace em {

/// RenderBackend drawing with OpenGL through libepoxy.
class GlBackend final : public RenderBackend {
  public:
    /// Needs a current GL 3.3 core context that outlives the backend; draws UI text with the
    /// font at fontPath. nullptr with a message when the context is too old or a shader does
    /// not build.
    static std::unique_ptr<GlBackend> Create(glm::ivec2 pixelSize, const std::string& fontPath,
                                             std::string* error);
    /// Deletes the backend's GL objects; the context must still be current.
    ~GlBackend() override;

    /// The drawable changed size (window resize, fullscreen), pixels.
    void SetPixelSize(glm::ivec2 pixelSize);
    /// The back buffer was presented: its contents are gone until the next Render.
    void MarkPresented();
    /// Most multisample anti-aliasing samples (0 or 1: off) and whether shadows may be drawn;
    /// a frame's picture settings can switch either off, never on beyond these.
    void SetPictureLimits(int msaaSamples, bool shadows);
    /// Which anti-aliasing the 3D pass gets when a frame's picture asks for it (Msaa uses the
    /// samples of SetPictureLimits; Fxaa falls back to none if its filter did not build).
    void SetAntiAliasing(AntiAliasing mode);
    AntiAliasing AntiAliasingMode() const;
    /// Finishes each pass (glFinish) before the next and notes its time in Stats(); for
    /// benchmarks only: it stalls the pipeline.
    void SetPassTiming(bool on);
    /// The samples the 3D pass gets when anti-aliasing is on: the asked count, at most what the
    /// driver offers.
    int MultisampleCount() const;
    /// The GL_RENDERER and GL_VERSION strings, for logs.
    std::string_view Description() const;

    // RenderBackend (documented there).
    MeshId CreateMesh(const MeshData& mesh) override;
    bool UpdateMesh(MeshId id, const MeshData& mesh) override;
    void DestroyMesh(MeshId id) override;
    ImageId CreateImage(int width, int height, std::span<const uint8_t> rgba) override;
    void DestroyImage(ImageId id) override;
    void Render(const RenderFrame& frame) override;
    glm::ivec2 PixelSize() const override;
    bool Screenshot(const std::string& pngPath, std::string* error = nullptr) override;
    RenderStats Stats() const override;
    const Font& TextFont() const override;

  private:
    struct Impl;
    explicit GlBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace em
