/*
 * Sets up the offscreen surfaces a frame is drawn into: a depth-only map for shadows, and a scene
 * target holding colour and depth. The scene target keeps its GL objects between frames and
 * rebuilds them in Begin only when the size, sample count or kind of colour storage changes. After
 * a successful Begin the caller draws, may call ResolveDepth partway to get a depth copy, and may
 * call ResolveColor to copy the picture into the window's framebuffer. These calls change the
 * bound framebuffer, and everything here, destructors included, needs the GL context to be
 * current.
 */
#include "platform/window/gl_picture.h"

#include "platform/window/gl_api.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <spdlog/spdlog.h>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

namespace em {

namespace {

// A texture of `size` with nothing in it yet, sampled with `filter`; clamped at its edges when
// `clamp` (a picture drawn whole), left to the default otherwise (depth read texel by texel).
GLuint NewTexture(glm::ivec2 size, GLint internalFormat, GLenum format, GLenum type, GLint filter,
                  bool clamp) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, internalFormat, size.x, size.y, 0, format, type, nullptr);
    // The default minifying filter expects mipmaps; with only level 0 allocated, the texture would
    // be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (clamp) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return texture;
}

GLuint NewDepthTexture(glm::ivec2 size, GLint filter, bool clamp) {
    return NewTexture(size, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, filter,
                      clamp);
}

// A multisampled renderbuffer (`samples` 0: a plain one).
GLuint NewRenderbuffer(glm::ivec2 size, int samples, GLenum internalFormat) {
    GLuint renderbuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, size.x, size.y);
    return renderbuffer;
}

// Attaches to the bound framebuffer whichever of `texture` and `renderbuffer` there is.
void Attach(GLenum attachment, GLuint texture, GLuint renderbuffer) {
    if (texture)
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, texture, 0);
    else
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
}

// A framebuffer that draws only into `depthTexture`, no colour drawn or read; `complete` says
// whether the driver takes it. The window's framebuffer is bound again afterwards.
GLuint DepthOnlyFramebuffer(GLuint depthTexture, bool& complete) {
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture, 0);
    // Without a colour attachment, GL 3.3 reports the framebuffer incomplete unless its draw and
    // read buffers are both off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return framebuffer;
}

}  // namespace

GlShadowMap::~GlShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlShadowMap::Create() {
    texture_ = NewDepthTexture({kSize, kSize}, GL_LINEAR, true);
    // Linear filtering of comparisons: each lookup is already a 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup gives 1 where the reference depth is at most the stored one: with 0.40 stored, a
    // reference of 0.55 compares to 0 and one of 0.30 to 1.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    bool complete = false;
    framebuffer_ = DepthOnlyFramebuffer(texture_, complete);
    if (!complete) spdlog::warn("Shadow map framebuffer is incomplete; shadows are off");
    return complete;
}

// Leaves the map's framebuffer and viewport in place, so the caller must set its own viewport
// again before drawing elsewhere.
void GlShadowMap::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
    // glClear obeys the depth mask; if an earlier pass had left it off, the old depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
}

GlSceneTarget::~GlSceneTarget() {
    Release();
}

void GlSceneTarget::Release() {
    const GLuint framebuffers[] = {framebuffer_, depthFramebuffer_};
    for (GLuint f : framebuffers)
        if (f) glDeleteFramebuffers(1, &f);
    const GLuint renderbuffers[] = {color_, depth_};
    for (GLuint r : renderbuffers)
        if (r) glDeleteRenderbuffers(1, &r);
    const GLuint textures[] = {depthTexture_, colorTexture_, drawnDepth_};
    for (GLuint t : textures)
        if (t) glDeleteTextures(1, &t);
    // Zeroed names matter beyond deletion: Attach picks the texture or the renderbuffer by which
    // is nonzero, and Begin reads a zero framebuffer as failure.
    framebuffer_ = depthFramebuffer_ = color_ = depth_ = depthTexture_ = colorTexture_ = 0;
    drawnDepth_ = 0;
    // No real sample count equals -1, so the next Begin rebuilds even at an unchanged size.
    samples_ = -1;
}

bool GlSceneTarget::Begin(glm::ivec2 size, int samples, bool colorTexture) {
    // A colour texture is always single-sampled, so going from 4 to 8 samples in this mode does
    // not trigger a rebuild.
    if (colorTexture) samples = 0;
    if (size != size_ || samples != samples_ || colorTexture != colorIsTexture_) {
        Release();
        size_ = size;
        samples_ = samples;
        colorIsTexture_ = colorTexture;
        if (colorTexture) {
            colorTexture_ = NewTexture(size, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, GL_LINEAR, true);
            drawnDepth_ = NewDepthTexture(size, GL_NEAREST, false);
        } else {
            color_ = NewRenderbuffer(size, samples, kGlSceneColorFormat);
            depth_ = NewRenderbuffer(size, samples, GL_DEPTH_COMPONENT24);
        }
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        Attach(GL_COLOR_ATTACHMENT0, colorTexture_, color_);
        Attach(GL_DEPTH_ATTACHMENT, drawnDepth_, depth_);
        // Must be checked before DepthOnlyFramebuffer runs, since that binds the window's
        // framebuffer again.
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

        depthTexture_ = NewDepthTexture(size, GL_NEAREST, false);
        bool depthComplete = false;
        depthFramebuffer_ = DepthOnlyFramebuffer(depthTexture_, depthComplete);
        if (!complete || !depthComplete) {
            spdlog::warn("Scene target {}x{} with {} samples is incomplete; drawing directly",
                         size.x, size.y, samples);
            Release();
            // Release has just reset the sample count, so the failed request is stored again.
            // Repeating it then skips the rebuild and the warning and returns false below; a
            // different request tries afresh.
            size_ = size;
            samples_ = samples;
            colorIsTexture_ = colorTexture;
            return false;
        }
    }
    if (!framebuffer_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

// Copies the depth drawn so far into a single-sampled texture, which shaders can read while the
// scene's own depth buffer stays attached. Both sides use the same 24-bit format and equal
// rectangles, as a multisampled depth blit requires, and the scene framebuffer is bound again so
// drawing can go on.
void GlSceneTarget::ResolveDepth() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFramebuffer_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

// Averages the samples, if there are several, into the window's framebuffer and leaves that bound.
// The rectangles are equal because a multisampled blit cannot scale.
void GlSceneTarget::ResolveColor() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace em
