#pragma once
// Where the sun's shadow map looks: a square orthographic box around the part of the camera's
// view that shows shadows. Pure math, shared by the backends (what to draw into the map and
// what the map covers).

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/render_frame.h"

namespace em {

/// Texels along each side of the sun's shadow map.
inline constexpr int kShadowMapSize = 1024;

/// What the sun sees: a square orthographic view covering the camera's view up to a distance.
struct ShadowFit {
    /// World to the shadow map's clip space.
    glm::mat4 viewProjection{1.0f};
    /// World size of one shadow-map texel, metres.
    float texelSize = 0.0f;
};

/// The light's view of the slice of the camera's view frustum from its near plane to
/// `distance` metres, as a square orthographic box around it (extended towards the sun so
/// casters outside the view still cast into it), snapped to whole texels so shadows do not
/// shimmer while the camera moves.
ShadowFit FitShadowToView(const RenderCamera& camera, glm::vec3 lightDirection, float distance,
                          int mapSize);

}  // namespace em
