#pragma once
// The GL backend's picture passes: the sun's shadow map fitted to the camera's view, the
// multisampled scene target that is resolved into the window (and, when asked, keeps its depth
// as a texture), and the gradient sky. Needs a current GL context; GL names are plain integers
// so this header stays free of GL headers.

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/render/render_frame.h"
#include "platform/render/shadow_fit.h"

namespace em {

/// A depth texture rendered from the sun.
class GlShadowMap {
  public:
    /// Texels along each side.
    static constexpr int kSize = kShadowMapSize;
    ~GlShadowMap();
    /// Creates the texture and its framebuffer; false when the driver refuses them.
    bool Create();
    /// Binds its framebuffer and viewport and clears it, ready for the depth pass.
    void Begin();
    /// The comparison texture the lit pass samples.
    unsigned int Texture() const { return texture_; }

  private:
    unsigned int texture_ = 0;
    unsigned int framebuffer_ = 0;
};

/// Where the 3D pass draws when it needs more than the window's own buffer: multisampled colour
/// and depth, resolved into the window, or one sample per pixel with the colour in a texture
/// (for the anti-aliasing filter to read); its depth optionally copied into a texture.
class GlSceneTarget {
  public:
    ~GlSceneTarget();
    /// Binds (and, for a new size, sample count or colour kind, makes) the target; samples 0 is
    /// one sample. With colorTexture (one sample only) ColorTexture() holds the picture.
    bool Begin(glm::ivec2 size, int samples, bool colorTexture = false);
    /// Copies the depth drawn so far into DepthTexture() and binds the target again.
    void ResolveDepth();
    /// Resolves the colour into the window's buffer and binds that.
    void ResolveColor();
    /// The 3D pass's depth after ResolveDepth (window depth values 0..1).
    unsigned int DepthTexture() const { return depthTexture_; }
    /// The picture, when begun with colorTexture (0 otherwise).
    unsigned int ColorTexture() const { return colorTexture_; }
    /// With colorTexture the depth is drawn straight into a texture: readable, once another
    /// framebuffer is bound, without ResolveDepth's copy (0 otherwise).
    unsigned int DrawnDepthTexture() const { return drawnDepth_; }

  private:
    void Release();
    glm::ivec2 size_{0};
    int samples_ = -1;
    bool colorIsTexture_ = false;
    unsigned int framebuffer_ = 0;
    unsigned int colorTexture_ = 0;
    unsigned int drawnDepth_ = 0;
    unsigned int color_ = 0;
    unsigned int depth_ = 0;
    unsigned int depthFramebuffer_ = 0;
    unsigned int depthTexture_ = 0;
};

}  // namespace em
