/*
 * Turns a frame's mesh draws into one flat instance array and a list of groups that index runs of
 * it. Bounds and triangle counts are stored per mesh beforehand; Plan then orders the draws by
 * kind and feeds them one by one to Add, which culls against a frustum and either extends the last
 * group or opens a new one. The group list, the kind boundaries and the culled counts hold until
 * the next Plan, and the triangle counting reads them afterwards.
 */
#include "platform/render/mesh_passes.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/matrix.hpp>

namespace em {
namespace {

// A mirroring model matrix flips triangle winding; such instances are drawn with the front
// face swapped so culling keeps the outside.
bool IsMirrored(const glm::mat4& model) {
    // Only the sign of the upper 3x3 matters: scale (-1, 1, 1) gives -1 and is mirrored, while
    // (-1, -1, 1) gives 1 and is just a half turn.
    return glm::determinant(glm::mat3(model)) < 0.0f;
}

// Longest of the model's axes: how much it can stretch a sphere.
float LargestScale(const glm::mat4& model) {
    return std::sqrt(std::max({glm::dot(glm::vec3(model[0]), glm::vec3(model[0])),
                               glm::dot(glm::vec3(model[1]), glm::vec3(model[1])),
                               glm::dot(glm::vec3(model[2]), glm::vec3(model[2]))}));
}

}  // namespace

// Centres the sphere on the middle of the bounding box and reaches to the farthest vertex, so it
// holds every vertex but need not be the smallest such sphere. Vertices at x = 0 and x = 2 give
// centre 1 and radius 1. An empty mesh keeps the radius of -1 that Add checks for.
MeshBounds BoundsOf(const MeshData& mesh) {
    MeshBounds b;
    if (mesh.positions.empty()) return b;
    glm::vec3 low = mesh.positions.front(), high = low;
    for (const glm::vec3& p : mesh.positions) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    b.centre = 0.5f * (low + high);
    float far2 = 0.0f;
    for (const glm::vec3& p : mesh.positions)
        far2 = std::max(far2, glm::dot(p - b.centre, p - b.centre));
    b.radius = std::sqrt(far2);
    // Shapes past the end of shapeReach are ignored; unused slots stay 0 and add nothing to the
    // radius.
    for (size_t s = 0; s < mesh.blendShapes.size() && s < b.shapeReach.size(); ++s) {
        float reach2 = 0.0f;
        for (const glm::vec3& d : mesh.blendShapes[s].positionDeltas)
            reach2 = std::max(reach2, glm::dot(d, d));
        b.shapeReach[s] = std::sqrt(reach2);
    }
    return b;
}

Frustum::Frustum(const glm::mat4& m) {
    // Each plane is the last row of the matrix plus or minus one of the others (glm stores
    // columns, so row r is m[0][r], m[1][r], m[2][r], m[3][r]).
    const auto row = [&](int r) { return glm::vec4(m[0][r], m[1][r], m[2][r], m[3][r]); };
    for (int axis = 0; axis < 3; ++axis) {
        planes_[static_cast<size_t>(2 * axis)] = row(3) + row(axis);
        planes_[static_cast<size_t>(2 * axis + 1)] = row(3) - row(axis);
    }
    // With unit normals, the plane equation yields a true distance that Touches can compare with a
    // radius. A plane without a direction is left as it is to avoid dividing by zero.
    for (glm::vec4& p : planes_) {
        const float length = glm::length(glm::vec3(p));
        if (length > 0.0f) p /= length;
    }
}

bool Frustum::Touches(glm::vec3 centre, float radius) const {
    // Each plane is tested alone, so a sphere just outside a corner can still pass; that costs a
    // draw but loses nothing visible.
    for (const glm::vec4& p : planes_)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

MeshPasses::MeshPasses() {
    for (int p = 0; p < kPrimitiveCount; ++p) {
        const auto primitive = static_cast<Primitive>(p);
        SetMesh(PrimitiveMeshId(primitive), MakePrimitive(primitive));
    }
}

void MeshPasses::SetMesh(MeshId id, const MeshData& mesh) {
    Info info;
    info.bounds = BoundsOf(mesh);
    // A mesh without sub-meshes counts as a single sub-mesh 0: 36 indices make 12 triangles.
    if (mesh.subMeshes.empty()) {
        info.triangles[0] = static_cast<uint32_t>(mesh.indices.size() / 3);
    } else {
        for (size_t s = 0; s < mesh.subMeshes.size() && s < info.triangles.size(); ++s)
            info.triangles[s] = mesh.subMeshes[s].indexCount / 3;
    }
    meshes_[id.value] = info;
}

void MeshPasses::ForgetMesh(MeshId id) {
    meshes_.erase(id.value);
}

bool MeshPasses::Add(const MeshDraw& draw, bool transparent, const Frustum& frustum, bool& culled) {
    culled = false;
    if (const auto it = meshes_.find(draw.mesh.value); it != meshes_.end()) {
        const MeshBounds& b = it->second.bounds;
        if (b.radius < 0.0f) {
            culled = true;  // nothing to draw
            return false;
        }
        // Assumes the worst case, every shape pushing the same vertex straight outwards. Radius 1
        // with weights 0.5 and -1 and reaches 2 and 3 gives 1 + 1 + 3 = 5.
        float radius = b.radius;
        for (size_t s = 0; s < b.shapeReach.size(); ++s)
            radius += std::abs(draw.blendWeights[s]) * b.shapeReach[s];
        const glm::vec3 centre = glm::vec3(draw.model * glm::vec4(b.centre, 1.0f));
        if (!frustum.Touches(centre, radius * LargestScale(draw.model))) {
            culled = true;
            return false;
        }
    }
    const bool mirrored = IsMirrored(draw.model);
    // The first test also keeps back() from being called on an empty list. Only neighbours merge,
    // so transparent draws of meshes A, A, B, A become three groups and keep their depth order.
    if (groups_.size() == kindStart_ || groups_.back().mesh != draw.mesh ||
        groups_.back().subMesh != draw.subMesh || groups_.back().mirrored != mirrored) {
        groups_.push_back(
            {draw.mesh, draw.subMesh, mirrored, static_cast<uint32_t>(instances_.size()), 0});
    }
    glm::vec4 color = draw.baseColor;
    if (!transparent) color.a = 1.0f;
    const auto& w = draw.blendWeights;
    instances_.push_back({draw.model, color, draw.emission, glm::vec4(w[0], w[1], w[2], w[3])});
    ++groups_.back().count;
    return true;
}

void MeshPasses::Plan(const RenderFrame& frame, const glm::mat4* shadow) {
    const auto& draws = frame.meshes;
    opaqueKeys_.clear();
    additiveKeys_.clear();
    transparentOrder_.clear();
    for (uint32_t i = 0; i < draws.size(); ++i) {
        const MeshDraw& draw = draws[i];
        // Sorting one integer (mesh, sub-mesh, mirroring, index) groups instances and keeps
        // the game's order within a group.
        const uint64_t key = static_cast<uint64_t>(draw.mesh.value) << 36 |
                             static_cast<uint64_t>(draw.subMesh & 7u) << 33 |
                             static_cast<uint64_t>(IsMirrored(draw.model) ? 1 : 0) << 32 | i;
        // Additive wins when both flags are set, and such draws are grouped by key instead of
        // being ordered by distance.
        if (draw.additive) {
            additiveKeys_.push_back(key);
        } else if (draw.transparent) {
            // Squared distance from the camera to the model's origin is enough for ordering.
            const glm::vec3 d = glm::vec3(draw.model[3]) - frame.camera.position;
            transparentOrder_.push_back({glm::dot(d, d), i});
        } else {
            opaqueKeys_.push_back(key);
        }
    }
    std::sort(opaqueKeys_.begin(), opaqueKeys_.end());
    std::sort(additiveKeys_.begin(), additiveKeys_.end());
    // Equal distances fall back to the draw index, so the order is the same on every run.
    std::sort(transparentOrder_.begin(), transparentOrder_.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    instances_.clear();
    groups_.clear();
    culledView_ = culledShadow_ = 0;
    // Must go back to 0 together with the cleared groups, or Add would look for a last group that
    // is not there.
    kindStart_ = 0;
    const Frustum view(frame.camera.projection * frame.camera.view);
    bool culled = false;
    for (uint64_t key : opaqueKeys_) {
        // The low 32 bits of a key are the draw's index in the frame.
        Add(draws[key & 0xFFFFFFFFu], false, view, culled);
        culledView_ += culled ? 1 : 0;
    }
    // Groups of different kinds never merge: a new kind starts past the last group.
    const auto startKind = [&] { kindStart_ = groups_.size(); };
    startKind();
    firstTransparent_ = groups_.size();
    for (const auto& [distance, index] : transparentOrder_) {
        Add(draws[index], true, view, culled);
        culledView_ += culled ? 1 : 0;
    }
    startKind();
    firstAdditive_ = groups_.size();
    for (uint64_t key : additiveKeys_) {
        Add(draws[key & 0xFFFFFFFFu], true, view, culled);
        culledView_ += culled ? 1 : 0;
    }
    startKind();
    // Set even without a shadow, so the range from here to the end of the groups is then empty.
    firstShadow_ = groups_.size();
    if (!shadow) return;
    const Frustum sun(*shadow);
    // Walks all opaque draws again, including those culled from the view, since a caster off
    // screen can still throw a shadow into it. A draw kept in both passes gets two instances.
    for (uint64_t key : opaqueKeys_) {
        const MeshDraw& draw = draws[key & 0xFFFFFFFFu];
        if (!draw.castShadows) continue;
        Add(draw, false, sun, culled);
        culledShadow_ += culled ? 1 : 0;
    }
}

int MeshPasses::Triangles(const MeshGroup& group) const {
    const auto it = meshes_.find(group.mesh.value);
    // The sub-mesh check guards the array index below.
    if (it == meshes_.end() || group.subMesh >= kMaxSubMeshes) return 0;
    return static_cast<int>(it->second.triangles[group.subMesh] * group.count);
}

// An end past the last group is cut off. A group of an unknown mesh still counts as a draw call,
// with 0 triangles.
PassStats MeshPasses::Count(size_t first, size_t last) const {
    PassStats stats;
    for (size_t g = first; g < last && g < groups_.size(); ++g) {
        ++stats.drawCalls;
        stats.triangles += Triangles(groups_[g]);
    }
    return stats;
}

}  // namespace em
