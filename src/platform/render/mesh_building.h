#pragma once
// Inner parts of mesh building, shared by mesh_data.cpp (the built-in primitives) and
// mesh_generators.cpp (the shapes content names): appending vertices and triangles, and
// surfaces turned around the y axis from a profile. Not for game code.

#include <cmath>
#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/render/mesh_data.h"

namespace em::detail {

inline constexpr float kPi = 3.14159265358979f;

/// Appends a vertex; its index.
inline uint32_t AddVertex(MeshData& mesh, glm::vec3 position, glm::vec3 normal) {
    mesh.positions.push_back(position);
    mesh.normals.push_back(normal);
    return static_cast<uint32_t>(mesh.positions.size() - 1);
}

inline void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
    mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

/// A point of a profile turned around the y axis: distance from the axis, height, and the
/// normal's (outward, up) components.
struct ProfilePoint {
    float radius;
    float y;
    float normalOut;
    float normalUp;
};

/// The point at `radius` from the y axis and height `y`, `angle` radians around it. -sin for z
/// makes increasing angles run counter-clockwise seen from +y, which gives outward-facing
/// triangles with the index order of a revolution.
inline glm::vec3 AroundY(float radius, float y, float angle) {
    return {radius * std::cos(angle), y, -radius * std::sin(angle)};
}

/// Rings of a sphere of `radius` centred at height `centreY`, polar angle from `fromAngle` to
/// `toAngle` (0 is the top pole), appended to `profile`.
inline void AppendSphereProfile(std::vector<ProfilePoint>& profile, float radius, float centreY,
                                float fromAngle, float toAngle, int rings) {
    for (int k = 0; k <= rings; ++k) {
        const float phi =
            fromAngle + (toAngle - fromAngle) * static_cast<float>(k) / static_cast<float>(rings);
        const float out = std::sin(phi);
        const float up = std::cos(phi);
        // sin(pi) is not exactly 0 in floats; pin the poles onto the axis.
        const bool pole = (k == 0 && fromAngle == 0.0f) || (k == rings && toAngle == kPi);
        profile.push_back({pole ? 0.0f : radius * out, centreY + radius * up, out, up});
    }
}

}  // namespace em::detail
