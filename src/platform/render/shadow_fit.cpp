#include "platform/render/shadow_fit.h"

#include <algorithm>
#include <array>
#include <cmath>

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

}  // namespace em
