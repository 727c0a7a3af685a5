#pragma once
// Procedural meshes with parameters: the shapes content names in a mesh asset (boxes, rounds,
// rocks, gems, extrusions, lathes), merging parts into one mesh with sub-meshes, flat or smooth
// normals, and the crack blend shape of breakable blocks. Pure functions of their parameters:
// the same shape and seed always give the same mesh.
//
// Sizes are metres; every shape is centred on the origin with y up. Triangles wind
// counter-clockwise seen from the side their normals point to, as every mesh does.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "platform/core/color.h"
#include "platform/render/mesh_data.h"

namespace em {

template <class T>
class TypeBuilder;

/// The shapes a mesh asset can be made of.
enum class MeshGenerator : uint8_t {
    Box,         ///< size
    RoundedBox,  ///< size, bevel (corner radius), rings (steps per rounded edge)
    Cylinder,    ///< radius, height, segments
    Cone,        ///< radius (base), height, segments; apex up
    Sphere,      ///< radius, segments, rings
    Capsule,     ///< radius, height (end to end), segments, rings
    Torus,       ///< radius (ring centre line), tube, segments (around y), rings (around tube)
    Wedge,       ///< size; full height at the back (-z), sloping down to the front (+z)
    Extrude,     ///< points (outline in x, y; any winding, simple polygon), depth along z
    Lathe,       ///< points (radius, y), listed top to bottom, turned around y; segments
    Rock,        ///< radius, seed, roughness, detail: a noise-displaced icosphere
    Gem,         ///< radius, height, segments (facets around); always flat shaded
    Compound,    ///< the mesh asset's parts, merged
};

/// The content name of a generator ("Box", "RoundedBox", ...).
std::string_view MeshGeneratorName(MeshGenerator generator);

/// One generated shape: a generator and its parameters. Parameters a generator does not use
/// are ignored.
struct MeshShape {
    MeshGenerator generator = MeshGenerator::Box;
    /// Edge lengths of boxes and wedges, metres.
    glm::vec3 size{1.0f};
    /// Rounded boxes: radius of the rounded edges (at most half the smallest edge).
    float bevel = 0.1f;
    /// Radius of round shapes, metres (tori: of the ring's centre line).
    float radius = 0.5f;
    /// Height of cylinders, cones, capsules and gems, metres.
    float height = 1.0f;
    /// Tori: radius of the tube.
    float tube = 0.15f;
    /// Extrusions: thickness along z.
    float depth = 0.2f;
    /// Steps around the y axis (3..128); gems: facets around.
    int segments = 16;
    /// Steps from pole to pole, around a torus's tube, or along a rounded edge (1..64); 0 takes
    /// the generator's own: 8 for spheres, capsules and tori, 2 for rounded boxes (a rounded box
    /// has 12 (2 rings + 1)^2 triangles, so its rings cost far more than a sphere's).
    int rings = 0;
    /// Extrude: the outline; Lathe: the profile (radius, y) from top to bottom.
    std::vector<glm::vec2> points;
    /// Rocks: the noise seed; the same seed gives the same rock.
    uint32_t seed = 1;
    /// Rocks: how far the surface moves in and out, as a share of the radius (0..0.9).
    float roughness = 0.25f;
    /// Rocks: icosphere subdivisions, 0 (20 faces) to 4.
    int detail = 1;
    /// One normal per triangle (faceted, low-poly look) instead of smooth normals.
    bool flat = false;
    /// Vertex colour of the whole shape; multiplies the material's base colour.
    Color color{1, 1, 1, 1};

    static void Reflect(TypeBuilder<MeshShape>& t);
};

/// A part of a compound mesh: a shape placed in the compound's space, drawn with one of the
/// renderer's materials.
struct MeshPart : MeshShape {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    /// The sub-mesh (renderer material slot) this part is drawn with, 0..kMaxSubMeshes-1.
    int material = 0;

    static void Reflect(TypeBuilder<MeshPart>& t);
};

/// Name of the crack blend shape AddCrackStages adds.
inline constexpr std::string_view kCrackShapeName = "Crack";

/// Builds one shape (not Compound). Empty mesh, with the reason in `error`, for parameters
/// the generator cannot use (too few points, a self-crossing outline, sizes <= 0).
MeshData GenerateShape(const MeshShape& shape, std::string* error);

/// Builds a whole mesh: `shape` itself, or for Compound the parts merged into sub-meshes by
/// material (sub-mesh i holds every part with material i; slots no part uses stay empty).
/// With `crack`, adds the crack blend shape (see AddCrackStages). Problems are appended to
/// `problems`; the mesh is then empty.
MeshData BuildMesh(const MeshShape& shape, const std::vector<MeshPart>& parts, bool crack,
                   uint32_t crackSeed, std::vector<std::string>& problems);

/// Gives every triangle its own three vertices with the triangle's normal (colours, blend
/// deltas and sub-meshes are kept).
void MakeFlatShaded(MeshData& mesh);

/// Moves the mesh by `transform` (normals by its inverse transpose, blend deltas by its linear
/// part); a mirroring transform turns the triangles around so they keep facing out.
void TransformMesh(MeshData& mesh, const glm::mat4& transform);

/// Multiplies every vertex colour by `color` (white vertices become `color`).
void PaintMesh(MeshData& mesh, const Color& color);

/// Adds the blend shape "Crack": the mesh splits along three seeded planes into up to eight
/// pieces that draw apart, over a darker core (a plain box inside the surface: 12 triangles),
/// so cracks open through the surface. One weight
/// shows three stages: at 1/3 the first crack is open, at 2/3 the second, at 1 the third (each
/// crack starts at weight 0.1, 0.45 and 0.8 and keeps widening). Sub-meshes are kept.
/// Replaces any blend shapes the mesh had.
void AddCrackStages(MeshData& mesh, uint32_t seed);

}  // namespace em
