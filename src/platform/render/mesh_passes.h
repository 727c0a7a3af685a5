#pragma once
// Which mesh draws each pass of a frame draws: the camera's view keeps only what its frustum
// touches, the sun's shadow map only the casters inside its box; each pass's draws are grouped
// into instanced runs (one per mesh, sub-mesh and mirroring) with their triangle counts. Pure
// CPU work shared by the backends, so a headless run counts the same triangles a window draws.

#include <array>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/mesh_data.h"
#include "platform/render/render_frame.h"
#include "platform/render/render_types.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Bounds and frusta
// ---------------------------------------------------------------------------------------------

/// A sphere around a mesh in its own space, and how far each blend shape can move a vertex
/// at weight 1 (a cracked block's pieces fly apart beyond its surface).
struct MeshBounds {
    glm::vec3 centre{0.0f};
    /// Negative: nothing to bound (an empty mesh).
    float radius = -1.0f;
    std::array<float, kMaxBlendShapes> shapeReach{};
};

/// The bounds of a mesh's vertices.
MeshBounds BoundsOf(const MeshData& mesh);

/// The six planes of a view-projection matrix (perspective or orthographic).
class Frustum {
  public:
    explicit Frustum(const glm::mat4& viewProjection);
    /// False only when the sphere lies wholly outside one of the planes.
    bool Touches(glm::vec3 centre, float radius) const;

  private:
    std::array<glm::vec4, 6> planes_;
};

// ---------------------------------------------------------------------------------------------
// Passes
// ---------------------------------------------------------------------------------------------

/// Draw calls and triangles of one pass of a frame.
struct PassStats {
    int drawCalls = 0;
    int triangles = 0;
    /// Milliseconds until the GPU finished the pass; only when the backend times its passes.
    float ms = 0.0f;
};

/// One instance as the backends upload it: 112 bytes, in the mesh program's attribute order.
struct MeshInstance {
    glm::mat4 model;
    glm::vec4 color;
    glm::vec4 emission;
    glm::vec4 weights;
};

/// A run of consecutive instances of one mesh drawn with one call.
struct MeshGroup {
    MeshId mesh;
    uint8_t subMesh = 0;
    bool mirrored = false;
    uint32_t first = 0;
    uint32_t count = 0;
};

/// Plans each frame's mesh passes. Keep one per backend and tell it about every mesh the
/// backend holds; the built-in primitives are known from the start.
class MeshPasses {
  public:
    MeshPasses();
    /// Remembers a mesh's bounds and triangles per sub-mesh (on create and on update).
    void SetMesh(MeshId id, const MeshData& mesh);
    /// Forgets a destroyed mesh.
    void ForgetMesh(MeshId id);

    /// Sorts the frame's mesh draws into groups: the view's opaque ones, its transparent ones
    /// far to near, its additive ones, then (with `shadow`, the sun's view-projection) the
    /// opaque shadow casters inside the sun's box. A draw of a mesh it does not know is kept
    /// (the backend reports it), never culled.
    void Plan(const RenderFrame& frame, const glm::mat4* shadow);

    const std::vector<MeshInstance>& Instances() const { return instances_; }
    const std::vector<MeshGroup>& Groups() const { return groups_; }
    /// Group indices where the view's transparent, additive and the shadow casters start.
    size_t FirstTransparent() const { return firstTransparent_; }
    size_t FirstAdditive() const { return firstAdditive_; }
    size_t FirstShadow() const { return firstShadow_; }
    /// Draws left out of the view and of the shadow map by the last Plan.
    int CulledFromView() const { return culledView_; }
    int CulledFromShadow() const { return culledShadow_; }

    /// Triangles one group draws (0 for a mesh it does not know).
    int Triangles(const MeshGroup& group) const;
    /// Draw calls and triangles of the groups [first, last).
    PassStats Count(size_t first, size_t last) const;

  private:
    struct Info {
        MeshBounds bounds;
        std::array<uint32_t, kMaxSubMeshes> triangles{};
    };
    bool Add(const MeshDraw& draw, bool transparent, const Frustum& frustum, bool& culled);

    std::unordered_map<uint32_t, Info> meshes_;
    std::vector<MeshInstance> instances_;
    std::vector<MeshGroup> groups_;
    size_t firstTransparent_ = 0;
    size_t firstAdditive_ = 0;
    size_t firstShadow_ = 0;
    size_t kindStart_ = 0;  // groups before it are of another kind and never extended
    int culledView_ = 0;
    int culledShadow_ = 0;
    // Scratch reused every frame so a warm frame does not allocate.
    std::vector<uint64_t> opaqueKeys_;
    std::vector<uint64_t> additiveKeys_;
    std::vector<std::pair<float, uint32_t>> transparentOrder_;
};

}  // namespace em
