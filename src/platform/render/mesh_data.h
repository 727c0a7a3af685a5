#pragma once
// Triangle meshes as the game hands them to a backend: the built-in primitives, a flat ribbon
// for tracks, and checks that a mesh is well formed before it reaches the GPU.
//
// Conventions: right-handed, y up, one world unit is one metre. Triangles wind
// counter-clockwise when seen from the side their normals point to; backends cull the other
// side.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "platform/render/render_types.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Mesh data
// ---------------------------------------------------------------------------------------------

/// Most blend shapes one mesh may carry; weights travel with each draw in a fixed array.
inline constexpr int kMaxBlendShapes = 4;

/// A morph target: per-vertex position offsets (metres, mesh space) added times its weight.
/// Normals are not morphed; keep shapes to gentle swelling and squashing.
struct BlendShape {
    /// Name the animation and content refer to the shape by.
    std::string name;
    /// One offset per vertex of the mesh, same order as MeshData::positions.
    std::vector<glm::vec3> positionDeltas;
};

/// Most sub-meshes (material slots) one mesh may have.
inline constexpr int kMaxSubMeshes = 8;

/// A run of a mesh's triangles drawn with one material: sub-mesh i takes the renderer's
/// material i.
struct SubMesh {
    /// First index (not triangle) of the run in MeshData::indices.
    uint32_t firstIndex = 0;
    /// Number of indices, a multiple of three.
    uint32_t indexCount = 0;
};

/// Indexed triangle list. Owned by the caller; backends copy what they need on create/update.
struct MeshData {
    /// Vertex positions in mesh space, metres.
    std::vector<glm::vec3> positions;
    /// Unit normals, one per position.
    std::vector<glm::vec3> normals;
    /// Three indices per triangle, each < positions.size().
    std::vector<uint32_t> indices;
    /// Up to kMaxBlendShapes morph targets; empty for rigid meshes.
    std::vector<BlendShape> blendShapes;
    /// Per-vertex colour (RGBA 0..1, as authored), multiplied into the material's base colour;
    /// empty means white everywhere.
    std::vector<glm::vec4> colors;
    /// Runs of indices drawn with their own material; empty means one sub-mesh of every index.
    std::vector<SubMesh> subMeshes;

    /// Number of material slots the mesh draws with (1 without explicit sub-meshes).
    int SubMeshCount() const { return subMeshes.empty() ? 1 : static_cast<int>(subMeshes.size()); }
};

/// Empty when the mesh is usable, otherwise one line saying what is wrong (sizes that
/// disagree, an index out of range, too many blend shapes, a sub-mesh past the indices).
std::string ValidateMesh(const MeshData& mesh);

// ---------------------------------------------------------------------------------------------
// Built-in primitives
// ---------------------------------------------------------------------------------------------

/// Procedural shapes every backend holds from the start, centred on the origin:
/// Box 1 m cube; Sphere 1 m diameter; Cylinder and Capsule 1 m wide, 2 m tall along y;
/// Cone 1 m base diameter, 1 m tall, apex up; Octahedron (a gem) corners at ±0.5 m on each
/// axis; Plane 1 m square on xz facing +y; Quad 1 m square on xy facing +z.
enum class Primitive : uint8_t { Box, Sphere, Cylinder, Capsule, Cone, Octahedron, Plane, Quad };

/// Number of Primitive values.
inline constexpr int kPrimitiveCount = 8;

/// Fixed id of a built-in primitive, valid in every backend before any mesh is created.
constexpr MeshId PrimitiveMeshId(Primitive primitive) {
    return MeshId{1u + static_cast<uint32_t>(primitive)};
}

/// Meshes created at run time get ids from here up; ids below belong to the primitives.
inline constexpr uint32_t kFirstRuntimeMeshId = 16;

/// The name content files use for a primitive ("Box", "Sphere", ...).
std::string_view PrimitiveName(Primitive primitive);

/// The primitive a content name stands for, or nothing for an unknown name.
std::optional<Primitive> PrimitiveFromName(std::string_view name);

/// Builds the geometry of a primitive (see Primitive for sizes).
MeshData MakePrimitive(Primitive primitive);

// ---------------------------------------------------------------------------------------------
// Ribbon
// ---------------------------------------------------------------------------------------------

/// A flat strip `width` metres wide through the points `centre`, spread along `right` (unit
/// vectors, one per point). Two vertices per point, two triangles per segment. The normal is
/// forward × right, which is up in the game's left-handed frame (right = up × forward). Returns an
/// empty mesh, with a log line, for fewer than two points or lists of different lengths.
MeshData MakeRibbon(const std::vector<glm::vec3>& centre, const std::vector<glm::vec3>& right,
                    float width);

}  // namespace em
