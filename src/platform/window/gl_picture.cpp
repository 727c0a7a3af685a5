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

ShadowFit FitShadowToView(const RenderCamera& camera, glm::vec3 lightDirection, float distance,
                          int mapSize) {
    ShadowFit fit;
    const glm::vec3 dir = glm::length(lightDirection) > 1e-6f ? glm::normalize(lightDirection)
                                                              : glm::vec3(0.0f, -1.0f, 0.0f);
    // The eight corners of the view slice, in world space: clip-space corners at the near plane
    // and at `distance` (the projection tells how far its far plane is).
    const glm::mat4 inverse = glm::inverse(camera.projection * camera.view);
    std::array<glm::vec3, 8> corners;
    for (int i = 0; i < 4; ++i) {
        const glm::vec2 ndc((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f);
        glm::vec4 nearPoint = inverse * glm::vec4(ndc, -1.0f, 1.0f);
        glm::vec4 farPoint = inverse * glm::vec4(ndc, 1.0f, 1.0f);
        const glm::vec3 n = glm::vec3(nearPoint) / nearPoint.w;
        const glm::vec3 f = glm::vec3(farPoint) / farPoint.w;
        corners[static_cast<size_t>(i)] = n;
        corners[static_cast<size_t>(i) + 4] = f;
    }
    // Shorten the far corners to the shadow distance, measured along each corner ray.
    for (size_t i = 4; i < 8; ++i) {
        const glm::vec3 ray = corners[i] - camera.position;
        const float length = glm::length(ray);
        if (length > distance) corners[i] = camera.position + ray * (distance / length);
    }
    // A bounding sphere keeps the box the same size as the camera turns (no size shimmer).
    glm::vec3 centre(0.0f);
    for (const glm::vec3& c : corners)
        centre += c;
    centre /= 8.0f;
    float radius = 0.0f;
    for (const glm::vec3& c : corners)
        radius = std::max(radius, glm::length(c - centre));
    radius = std::ceil(radius * 16.0f) / 16.0f;
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    glm::mat4 view = glm::lookAt(centre - dir * radius, centre, up);
    // Snap the centre to whole texels in the light's view.
    const float texel = 2.0f * radius / static_cast<float>(mapSize);
    glm::vec4 origin = view * glm::vec4(centre, 1.0f);
    const glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    view = glm::translate(glm::mat4(1.0f),
                          glm::vec3(snapped.x - origin.x, snapped.y - origin.y, 0.0f)) *
           view;
    // Casters up to 60 m towards the sun from the slice still land in the map.
    const float behind = 60.0f;
    const glm::mat4 projection =
        glm::ortho(-radius, radius, -radius, radius, -behind, 2.0f * radius);
    fit.viewProjection = projection * view;
    fit.texelSize = texel;
    return fit;
}

GlShadowMap::~GlShadowMap() {
    if (framebuffer_) glDeleteFramebuffers(1, &framebuffer_);
    if (texture_) glDeleteTextures(1, &texture_);
}

bool GlShadowMap::Create() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Linear filtering of comparisons: each lookup is already a 2x2 percentage-closer filter.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) spdlog::warn("Shadow map framebuffer is incomplete; shadows are off");
    return complete;
}

void GlShadowMap::Begin() {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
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
    if (depthTexture_) glDeleteTextures(1, &depthTexture_);
    framebuffer_ = depthFramebuffer_ = color_ = depth_ = depthTexture_ = 0;
    samples_ = -1;
}

bool GlSceneTarget::Begin(glm::ivec2 size, int samples) {
    if (size != size_ || samples != samples_) {
        Release();
        size_ = size;
        samples_ = samples;
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, kGlSceneColorFormat, size.x,
                                         size.y);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, size.x,
                                         size.y);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

        glGenTextures(1, &depthTexture_);
        glBindTexture(GL_TEXTURE_2D, depthTexture_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size.x, size.y, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glGenFramebuffers(1, &depthFramebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, depthFramebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthTexture_,
                               0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        const bool depthComplete =
            glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete || !depthComplete) {
            spdlog::warn("Scene target {}x{} with {} samples is incomplete; drawing directly",
                         size.x, size.y, samples);
            Release();
            size_ = size;
            samples_ = samples;
            return false;
        }
    }
    if (!framebuffer_) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    return true;
}

void GlSceneTarget::ResolveDepth() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthFramebuffer_);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_DEPTH_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
}

void GlSceneTarget::ResolveColor() {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, size_.x, size_.y, 0, 0, size_.x, size_.y, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace em
