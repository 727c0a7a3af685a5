/*
 * Tests the procedural mesh generators by measuring what they produce. A table pairs shapes with
 * the volume expected of them, and a signed volume sum plus a winding check shows whether the
 * faces point outwards. Further tests cover refused parameters, compound parts sorted into
 * sub-meshes by material, and mirroring. The crack tests deform a block by its single blend shape
 * and shoot rays at it, counting those that meet the dark core. GenerateShape builds one shape,
 * while BuildMesh also takes parts and a crack switch and reports problems in a list.
 */
#include "platform/render/mesh_generators.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "common/mesh_winding.h"

namespace em {
namespace {

constexpr float kPi = 3.14159265f;

// Signed volume by the divergence theorem: positive only when every triangle winds
// counter-clockwise seen from outside, and equal to the enclosed volume for a closed mesh.
float SignedVolume(const MeshData& mesh) {
    double volume = 0;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const glm::vec3 a = mesh.positions[mesh.indices[i]];
        const glm::vec3 b = mesh.positions[mesh.indices[i + 1]];
        const glm::vec3 c = mesh.positions[mesh.indices[i + 2]];
        // Each triangle spans a tetrahedron with the origin. For a = +x, b = +y, c = +z this adds
        // 1/6; swapping two corners adds -1/6, which is how an inside-out face shows up. Faces
        // turned towards the origin subtract, so the origin need not lie inside the mesh.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return static_cast<float>(volume);
}

// Triangles whose winding disagrees with their vertices' normals (they would be culled from the
// side they are lit from).
int FacesAgainstNormals(const MeshData& mesh) {
    return test::WindingOf(mesh, 1e-8f).against;
}

// Leaves every parameter but the generator at its default. Several expected volumes depend on
// those defaults: the cone's, for instance, assumes a radius of 0.5 and a height of 1.
MeshShape Shape(MeshGenerator generator) {
    MeshShape s;
    s.generator = generator;
    return s;
}

struct ShapeCase {
    const char* name;
    MeshShape shape;
    float volume;     // expected enclosed volume, m^3
    float tolerance;  // relative
};

std::vector<ShapeCase> ShapeCases() {
    std::vector<ShapeCase> cases;
    MeshShape box = Shape(MeshGenerator::Box);
    box.size = {2, 1, 0.5f};
    cases.push_back({"Box", box, 1.0f, 1e-4f});
    MeshShape rounded = Shape(MeshGenerator::RoundedBox);
    rounded.size = {1, 1, 1};
    rounded.bevel = 0.2f;
    // A cube minus what rounding its 12 edges and 8 corners takes away.
    const float b = 0.2f;
    // With b = 0.2 the straight part of an edge is 0.6 long and loses a square minus a quarter
    // circle, 0.0086 in section; a corner keeps an eighth of a ball, pi * b^3 / 6. That leaves 1 -
    // 0.062 - 0.030 = 0.908.
    const float roundedVolume =
        1.0f - 12 * (b * b - kPi * b * b / 4) * (1 - 2 * b) - 8 * (b * b * b - kPi * b * b * b / 6);
    cases.push_back({"RoundedBox", rounded, roundedVolume, 0.01f});
    rounded.rings = 1;  // a chamfer: the cube minus 12 edge prisms and 8 corner pieces
    // An edge loses a triangular section of 0.02 over 0.6, and a corner cube keeps only a
    // tetrahedron of b^3 / 6, so 5/6 of it goes: 1 - 0.144 - 0.053 = 0.803.
    const float chamferedVolume = 1.0f - 12 * (b * b / 2) * (1 - 2 * b) - 8 * (5 * b * b * b / 6);
    cases.push_back({"RoundedBox of one ring", rounded, chamferedVolume, 1e-3f});
    MeshShape cylinder = Shape(MeshGenerator::Cylinder);
    cylinder.radius = 0.5f;
    cylinder.height = 2.0f;
    cylinder.segments = 64;
    // Facets cost volume: a 64-sided polygon inscribed in a circle covers about 99.84% of it, so a
    // 1% tolerance leaves room for them. Fewer segments would need a wider one.
    cases.push_back({"Cylinder", cylinder, kPi * 0.25f * 2.0f, 0.01f});
    MeshShape cone = Shape(MeshGenerator::Cone);
    cone.segments = 64;
    cases.push_back({"Cone", cone, kPi * 0.25f / 3.0f, 0.01f});
    MeshShape sphere = Shape(MeshGenerator::Sphere);
    sphere.segments = 64;
    sphere.rings = 32;
    cases.push_back({"Sphere", sphere, 4.0f / 3.0f * kPi * 0.125f, 0.01f});
    MeshShape capsule = Shape(MeshGenerator::Capsule);
    capsule.height = 2.0f;
    capsule.segments = 64;
    capsule.rings = 32;
    // Height counts the caps: 2.0 less two radii of 0.5 leaves a cylinder 1.0 long, and the two
    // caps together make one whole sphere.
    cases.push_back({"Capsule", capsule, kPi * 0.25f * 1.0f + 4.0f / 3.0f * kPi * 0.125f, 0.01f});
    MeshShape torus = Shape(MeshGenerator::Torus);
    torus.radius = 1.0f;
    torus.tube = 0.25f;
    torus.segments = 64;
    torus.rings = 32;
    cases.push_back({"Torus", torus, 2 * kPi * kPi * 1.0f * 0.0625f, 0.01f});
    MeshShape wedge = Shape(MeshGenerator::Wedge);
    wedge.size = {1, 2, 3};
    cases.push_back({"Wedge", wedge, 3.0f, 1e-4f});
    MeshShape star = Shape(MeshGenerator::Extrude);  // concave, listed clockwise
    star.points = {{0, 1},  {0.3f, 0.3f},   {1, 0},  {0.3f, -0.3f},
                   {0, -1}, {-0.3f, -0.3f}, {-1, 0}, {-0.3f, 0.3f}};
    std::reverse(star.points.begin(), star.points.end());
    star.depth = 0.5f;
    cases.push_back({"Extrude", star, 8 * 0.15f * 0.5f, 1e-3f});  // eight 0.15 m^2 spikes
    MeshShape lathe = Shape(MeshGenerator::Lathe);                // a closed vase-like spindle
    // Points are (radius, y). The profile starts and ends at radius 0, which closes the top and
    // bottom; the result is a cylinder of radius 0.5 and height 2.
    lathe.points = {{0, 1}, {0.5f, 1}, {0.5f, -1}, {0, -1}};
    lathe.segments = 64;
    cases.push_back({"Lathe", lathe, kPi * 0.25f * 2.0f, 0.01f});
    MeshShape rock = Shape(MeshGenerator::Rock);
    rock.detail = 3;
    // A rock's surface depends on its seed, so it is only held near a ball of radius 0.5: 0.524
    // give or take 45%, or about 0.29 to 0.76.
    cases.push_back({"Rock", rock, 4.0f / 3.0f * kPi * 0.125f, 0.45f});
    MeshShape gem = Shape(MeshGenerator::Gem);
    gem.segments = 8;
    cases.push_back({"Gem", gem, 0.3f, 0.5f});
    return cases;
}

TEST(MeshGenerators, EveryShapeIsClosedFacesOutAndHasItsVolume) {
    for (const ShapeCase& c : ShapeCases()) {
        SCOPED_TRACE(c.name);
        std::string error;
        const MeshData mesh = GenerateShape(c.shape, &error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_EQ(ValidateMesh(mesh), "");
        EXPECT_EQ(FacesAgainstNormals(mesh), 0);
        EXPECT_NEAR(SignedVolume(mesh), c.volume, c.volume * c.tolerance);
        EXPECT_EQ(mesh.colors.size(), mesh.positions.size());
    }
}

TEST(MeshGenerators, FlatShadingGivesEachTriangleItsFaceNormal) {
    MeshShape sphere = Shape(MeshGenerator::Sphere);
    sphere.flat = true;
    sphere.color = {1, 0, 0, 1};
    const MeshData mesh = GenerateShape(sphere, nullptr);
    ASSERT_FALSE(mesh.indices.empty());
    // As many vertices as indices means no vertex is shared, which lets each triangle's three
    // corners carry that face's own normal.
    EXPECT_EQ(mesh.positions.size(), mesh.indices.size());
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        EXPECT_EQ(mesh.normals[a], mesh.normals[b]);
        EXPECT_EQ(mesh.normals[a], mesh.normals[c]);
    }
    EXPECT_EQ(FacesAgainstNormals(mesh), 0);
    EXPECT_EQ(mesh.colors.front(), glm::vec4(1, 0, 0, 1));
}

TEST(MeshGenerators, RocksFollowTheirSeed) {
    MeshShape rock = Shape(MeshGenerator::Rock);
    rock.seed = 3;
    const MeshData a = GenerateShape(rock, nullptr);
    const MeshData again = GenerateShape(rock, nullptr);
    // Only the seed changes, so a difference in positions can come from nothing else.
    rock.seed = 4;
    const MeshData other = GenerateShape(rock, nullptr);
    EXPECT_EQ(a.positions, again.positions);
    EXPECT_NE(a.positions, other.positions);
}

TEST(MeshGenerators, ParametersThatCannotBeBuiltAreRefusedWithTheReason) {
    struct Case {
        const char* name;
        MeshShape shape;
        std::vector<MeshPart> parts;
        const char* says;
    };
    MeshShape two = Shape(MeshGenerator::Extrude);
    two.points = {{0, 0}, {1, 0}};
    MeshShape bowtie = Shape(MeshGenerator::Extrude);
    // The edges (0, 0)-(1, 1) and (1, 0)-(0, 1) cross at (0.5, 0.5).
    bowtie.points = {{0, 0}, {1, 1}, {1, 0}, {0, 1}};
    MeshShape fat = Shape(MeshGenerator::RoundedBox);
    fat.bevel = 0.6f;
    MeshShape thin = Shape(MeshGenerator::Cylinder);
    thin.segments = 2;
    MeshShape inward = Shape(MeshGenerator::Lathe);
    inward.points = {{0, 1}, {-0.5f, 0}};
    MeshShape flatBox = Shape(MeshGenerator::Box);
    flatBox.size = {1, 0, 1};
    MeshPart badSlot;
    // Slots count from 0, so kMaxSubMeshes itself is the first one out of range.
    badSlot.material = kMaxSubMeshes;
    MeshPart nested;
    nested.generator = MeshGenerator::Compound;
    const std::vector<Case> cases = {
        {"too few points", two, {}, "at least 3 points"},
        {"self-crossing outline", bowtie, {}, "crosses itself"},
        {"bevel past half the size", fat, {}, "more than half"},
        {"two segments", thin, {}, "segments must be 3..128"},
        {"negative lathe radius", inward, {}, "negative radius"},
        {"zero size", flatBox, {}, "size > 0"},
        {"parts on a plain shape", Shape(MeshGenerator::Box), {MeshPart{}}, "only used by"},
        {"compound without parts", Shape(MeshGenerator::Compound), {}, "at least one part"},
        {"material slot out of range", Shape(MeshGenerator::Compound), {badSlot}, "part 0"},
        {"nested compound", Shape(MeshGenerator::Compound), {nested}, "cannot itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> problems;
        const MeshData mesh = BuildMesh(c.shape, c.parts, false, 1, problems);
        // Each case breaks one rule and must yield one message; asserting the count also keeps
        // problems[0] below from reading an empty list.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
        EXPECT_TRUE(mesh.positions.empty());
    }
}

TEST(MeshGenerators, CompoundPartsLandInTheirMaterialsSubMesh) {
    MeshPart body;  // a unit box, material 0
    body.color = {0, 1, 0, 1};
    MeshPart hat;
    hat.generator = MeshGenerator::Cone;
    hat.position = {0, 2, 0};
    hat.scale = {2, 1, 2};
    hat.material = 1;
    hat.color = {1, 0, 0, 1};
    std::vector<std::string> problems;
    // The hat is listed first; it must still end up in sub-mesh 1.
    const MeshData mesh =
        BuildMesh(Shape(MeshGenerator::Compound), {hat, body}, false, 1, problems);
    ASSERT_TRUE(problems.empty()) << problems[0];
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    // Walks only the index range of one sub-mesh and checks the colour of every vertex it meets,
    // so a triangle filed under the wrong material fails even if it lies within the expected
    // bounds.
    const auto boundsOf = [&](const SubMesh& sub, glm::vec4 color) {
        glm::vec3 low(1e9f), high(-1e9f);
        for (uint32_t i = sub.firstIndex; i < sub.firstIndex + sub.indexCount; ++i) {
            low = glm::min(low, mesh.positions[mesh.indices[i]]);
            high = glm::max(high, mesh.positions[mesh.indices[i]]);
            EXPECT_EQ(mesh.colors[mesh.indices[i]], color);
        }
        return std::make_pair(low, high);
    };
    const auto [bodyLow, bodyHigh] = boundsOf(mesh.subMeshes[0], ToVec4(body.color));
    EXPECT_NEAR(bodyHigh.y, 0.5f, 1e-5f);
    const auto [hatLow, hatHigh] = boundsOf(mesh.subMeshes[1], ToVec4(hat.color));
    EXPECT_NEAR(hatLow.y, 1.5f, 1e-5f);   // a 1 m cone centred at y = 2
    EXPECT_NEAR(hatHigh.x, 1.0f, 1e-3f);  // its 0.5 m radius scaled by 2
    // The box holds 1 m^3 and the scaled cone about pi / 3 = 1.05. An inside-out hat would be
    // subtracted and leave the sum near zero.
    EXPECT_GT(SignedVolume(mesh), 1.0f);
}

TEST(MeshGenerators, MirroredPartsStillFaceOut) {
    MeshData mesh = GenerateShape(Shape(MeshGenerator::Wedge), nullptr);
    // Negating x reverses the order in which corners are seen, so TransformMesh has to turn the
    // triangles round again. Without that the volume of this half-cube wedge would come out as
    // -0.5.
    TransformMesh(mesh, glm::mat4(glm::vec4(-1, 0, 0, 0), glm::vec4(0, 1, 0, 0),
                                  glm::vec4(0, 0, 1, 0), glm::vec4(0, 0, 0, 1)));
    EXPECT_EQ(FacesAgainstNormals(mesh), 0);
    EXPECT_NEAR(SignedVolume(mesh), 0.5f, 1e-4f);
}

// --- Crack stages ------------------------------------------------------------------------------

// The colour of the first surface a ray meets, or nothing when it misses.
std::optional<glm::vec4> FirstHit(const MeshData& mesh, const std::vector<glm::vec3>& positions,
                                  glm::vec3 origin, glm::vec3 direction) {
    float best = 1e9f;
    std::optional<glm::vec4> color;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const uint32_t ia = mesh.indices[i], ib = mesh.indices[i + 1], ic = mesh.indices[i + 2];
        const glm::vec3 a = positions[ia], e1 = positions[ib] - a, e2 = positions[ic] - a;
        // Solves origin + t * direction = a + u * e1 + v * e2 by Cramer's rule. det is positive
        // when the triangle faces the ray and near zero when the two are parallel; u and v place
        // the hit within the triangle, and t is its distance, as CoreSeen passes unit directions.
        const glm::vec3 p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        if (det < 1e-9f) continue;  // back faces are culled, as the backends do
        const glm::vec3 s = origin - a;
        const float u = glm::dot(s, p) / det;
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) / det;
        const float t = glm::dot(e2, q) / det;
        if (u < 0 || v < 0 || u + v > 1 || t <= 0 || t >= best) continue;
        best = t;
        color = mesh.colors[ia];
    }
    return color;
}

// Share of rays, shot at the block from three sides, that see the dark core through a crack.
float CoreSeen(const MeshData& mesh, float weight) {
    // Moves a copy of the vertices the way a blend weight would, leaving the mesh as it was for
    // the next weight. The mesh needs at least one blend shape with a delta per vertex.
    std::vector<glm::vec3> positions = mesh.positions;
    for (size_t v = 0; v < positions.size(); ++v)
        positions[v] += weight * mesh.blendShapes[0].positionDeltas[v];
    int rays = 0, core = 0;
    for (int axis = 0; axis < 3; ++axis) {
        for (int i = 0; i < 40; ++i) {
            for (int j = 0; j < 40; ++j) {
                // Rays start 5 m out on one axis and run back along it, 40 x 40 per side and 4800
                // in all. The other two coordinates go from -0.49 to 0.49, just inside the block's
                // edges at 0.5, so none slips past the rim.
                glm::vec3 origin(0.0f), direction(0.0f);
                origin[axis] = 5.0f;
                origin[(axis + 1) % 3] = -0.49f + 0.98f * static_cast<float>(i) / 39.0f;
                origin[(axis + 2) % 3] = -0.49f + 0.98f * static_cast<float>(j) / 39.0f;
                direction[axis] = -1.0f;
                const auto hit = FirstHit(mesh, positions, origin, direction);
                ++rays;
                // The core is told from the outer surface by its low red value; a ray that misses
                // everything counts as a ray but not as core.
                if (hit && hit->r < 0.5f) ++core;
            }
        }
    }
    return static_cast<float>(core) / static_cast<float>(rays);
}

TEST(MeshGenerators, CracksOpenInThreeStagesWithOneWeight) {
    std::vector<std::string> problems;
    const MeshData block = BuildMesh(Shape(MeshGenerator::Box), {}, true, 7, problems);
    ASSERT_TRUE(problems.empty());
    ASSERT_EQ(block.blendShapes.size(), 1u);
    EXPECT_EQ(block.blendShapes[0].name, kCrackShapeName);
    const float whole = CoreSeen(block, 0.0f);
    const float first = CoreSeen(block, 1.0f / 3.0f);
    const float second = CoreSeen(block, 2.0f / 3.0f);
    const float third = CoreSeen(block, 1.0f);
    EXPECT_EQ(whole, 0.0f) << "an unhit block shows no crack";
    EXPECT_GT(first, 0.0f);
    // The factors demand a visible step at each stage: if the first shows 4% core, the second must
    // exceed 6% and the third 1.3 times whatever the second shows.
    EXPECT_GT(second, first * 1.5f);
    EXPECT_GT(third, second * 1.3f);
    EXPECT_LT(third, 0.5f) << "the block is cracked, not gone";
}

TEST(MeshGenerators, CrackingKeepsSubMeshesApart) {
    MeshPart top;
    top.position = {0, 1, 0};
    top.material = 1;
    std::vector<std::string> problems;
    const MeshData mesh =
        BuildMesh(Shape(MeshGenerator::Compound), {MeshPart{}, top}, true, 2, problems);
    ASSERT_TRUE(problems.empty());
    ASSERT_EQ(mesh.SubMeshCount(), 2);
    // The lower box spans y from -0.5 to 0.5 and the top one from 0.5 to 1.5, so a triangle of the
    // lower box that reaches its underside would fail here.
    for (uint32_t i = mesh.subMeshes[1].firstIndex;
         i < mesh.subMeshes[1].firstIndex + mesh.subMeshes[1].indexCount; ++i)
        ASSERT_GT(mesh.positions[mesh.indices[i]].y, 0.4f) << "sub-mesh 1 holds only the top box";
}

}  // namespace
}  // namespace em
