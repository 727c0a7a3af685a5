#pragma once
// Test-only: whether a mesh's triangles face the way its normals say. Backends cull clockwise
// triangles, so a triangle must wind counter-clockwise around the normals of its own vertices
// or that face disappears from the side it is lit from.

#include <cstdint>

#include <glm/geometric.hpp>

#include "platform/render/mesh_data.h"

namespace em::test {

struct Winding {
    /// Triangles winding against their vertices' normals.
    int against = 0;
    /// The first of them (its triangle number), -1 when there is none.
    int firstAgainst = -1;
    /// Triangles of (almost) no area, which have no winding; they are not counted against.
    int flat = 0;
};

/// Counts the triangles of `mesh` by their winding; a triangle whose edges' cross product is
/// shorter than `flatBelow` (twice its area, square metres) counts as flat.
inline Winding WindingOf(const MeshData& mesh, float flatBelow) {
    Winding w;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        const glm::vec3 face = glm::cross(mesh.positions[b] - mesh.positions[a],
                                          mesh.positions[c] - mesh.positions[a]);
        if (glm::length(face) < flatBelow) {
            ++w.flat;
            continue;
        }
        if (glm::dot(face, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) <= 0.0f) {
            if (w.against++ == 0) w.firstAgainst = static_cast<int>(t / 3);
        }
    }
    return w;
}

}  // namespace em::test
