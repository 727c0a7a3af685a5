/*
 * Checks the built-in primitive meshes, the ribbon laid along a track and the mesh validator,
 * using small inputs whose results can be worked out by hand. The primitives share one
 * parameterised test that compares their bounds with a table, while the ribbon tests feed
 * MakeRibbon matching lists of centres and right vectors. ValidateMesh is both a check on
 * generated meshes and the subject of the last test, which damages copies of a good quad.
 */
#include "platform/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/geometric.hpp>

#include "common/mesh_winding.h"

namespace em {
namespace {

// Starts inside out, so the first vertex replaces both corners; a mesh without vertices leaves min
// at 1e9 and max at -1e9.
struct Bounds {
    glm::vec3 min{1e9f};
    glm::vec3 max{-1e9f};
};

Bounds BoundsOf(const MeshData& mesh) {
    Bounds b;
    for (const glm::vec3& p : mesh.positions) {
        b.min = glm::min(b.min, p);
        b.max = glm::max(b.max, p);
    }
    return b;
}

// Every triangle of a built-in mesh has an area and winds with its normals.
void ExpectFacesWindWithNormals(const MeshData& mesh) {
    const test::Winding w = test::WindingOf(mesh, 1e-7f);
    EXPECT_EQ(w.against, 0) << "triangle " << w.firstAgainst << " winds clockwise";
    EXPECT_EQ(w.flat, 0);
}

struct PrimitiveCase {
    Primitive primitive;
    glm::vec3 min;
    glm::vec3 max;
};

class PrimitiveTest : public testing::TestWithParam<PrimitiveCase> {};

TEST_P(PrimitiveTest, IsWellFormedAndSizedAsDocumented) {
    const PrimitiveCase& c = GetParam();
    const MeshData mesh = MakePrimitive(c.primitive);
    EXPECT_EQ(ValidateMesh(mesh), "");
    // ValidateMesh accepts an empty mesh and the loop over normals would pass with nothing to
    // check, so emptiness has to be ruled out first.
    ASSERT_FALSE(mesh.indices.empty());
    for (const glm::vec3& n : mesh.normals)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-4f);
    ExpectFacesWindWithNormals(mesh);
    const Bounds b = BoundsOf(mesh);
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(b.min[axis], c.min[axis], 1e-4f) << "axis " << axis;
        EXPECT_NEAR(b.max[axis], c.max[axis], 1e-4f) << "axis " << axis;
    }
    // The round trip fails if the lookup lacks a name or two primitives share one and the wrong
    // one comes back.
    EXPECT_EQ(PrimitiveFromName(PrimitiveName(c.primitive)), c.primitive);
}

INSTANTIATE_TEST_SUITE_P(
    AllPrimitives, PrimitiveTest,
    testing::Values(PrimitiveCase{Primitive::Box, glm::vec3(-0.5f), glm::vec3(0.5f)},
                    PrimitiveCase{Primitive::Sphere, glm::vec3(-0.5f), glm::vec3(0.5f)},
                    PrimitiveCase{Primitive::Cylinder, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                    PrimitiveCase{Primitive::Capsule, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}},
                    PrimitiveCase{Primitive::Cone, glm::vec3(-0.5f), glm::vec3(0.5f)},
                    PrimitiveCase{Primitive::Octahedron, glm::vec3(-0.5f), glm::vec3(0.5f)},
                    PrimitiveCase{Primitive::Plane, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
                    PrimitiveCase{Primitive::Quad, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}}),
    [](const auto& info) { return std::string(PrimitiveName(info.param.primitive)); });

TEST(PrimitiveNames, UnknownNameIsNothing) {
    EXPECT_FALSE(PrimitiveFromName("Cube").has_value());
    EXPECT_FALSE(PrimitiveFromName("").has_value());
}

// A track running along +z with right = +x: the game's left-handed frame, for which the ribbon
// promises an upward normal.
struct StraightTrack {
    // right[i] belongs to centre[i]; the tests edit entries in place to bank the track or collapse
    // its end.
    std::vector<glm::vec3> centre;
    std::vector<glm::vec3> right;
    explicit StraightTrack(int points) {
        for (int i = 0; i < points; ++i) {
            centre.push_back({0.0f, 0.0f, 2.0f * static_cast<float>(i)});
            right.push_back({1.0f, 0.0f, 0.0f});
        }
    }
};

TEST(MakeRibbon, TwoVerticesPerPointFacingUpAcrossTheWidth) {
    const StraightTrack track(5);
    const MeshData ribbon = MakeRibbon(track.centre, track.right, 6.0f);
    EXPECT_EQ(ValidateMesh(ribbon), "");
    EXPECT_EQ(ribbon.positions.size(), 10u);
    // Five points bound four spans, and each span takes two triangles, or 6 indices: 24 in all.
    EXPECT_EQ(ribbon.indices.size(), 6u * 4u);
    for (const glm::vec3& n : ribbon.normals) {
        EXPECT_NEAR(n.x, 0.0f, 1e-5f);
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
        EXPECT_NEAR(n.z, 0.0f, 1e-5f);
    }
    // Point i owns vertices 2i and 2i + 1, one on each edge: their distance is the full width and
    // their midpoint is the centre point.
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(glm::distance(ribbon.positions[2 * i], ribbon.positions[2 * i + 1]), 6.0f,
                    1e-5f);
        EXPECT_NEAR(glm::distance(0.5f * (ribbon.positions[2 * i] + ribbon.positions[2 * i + 1]),
                                  track.centre[i]),
                    0.0f, 1e-5f);
    }
    ExpectFacesWindWithNormals(ribbon);
}

TEST(MakeRibbon, NormalsFollowABankedTrack) {
    // Banked 45 degrees about the direction of travel: the normal tilts with the surface.
    StraightTrack track(3);
    const glm::vec3 banked = glm::normalize(glm::vec3(1.0f, 1.0f, 0.0f));
    for (glm::vec3& r : track.right)
        r = banked;
    const MeshData ribbon = MakeRibbon(track.centre, track.right, 2.0f);
    // Up is cross(travel, right): (0, 0, 1) x (1, 1, 0) gives (-1, 1, 0) before normalising, just
    // as +z x +x gives +y on the flat track.
    const glm::vec3 expected = glm::normalize(glm::vec3(-1.0f, 1.0f, 0.0f));
    for (const glm::vec3& n : ribbon.normals)
        EXPECT_NEAR(glm::dot(n, expected), 1.0f, 1e-5f);
    ExpectFacesWindWithNormals(ribbon);
}

TEST(MakeRibbon, RepeatedPointsKeepAUsableNormal) {
    StraightTrack track(4);
    // The centres end up at z = 0, 2, 2, 2, so only the first span has a length. Winding is not
    // checked here, as triangles between coincident points have no area.
    track.centre[2] = track.centre[1];
    track.centre[3] = track.centre[1];  // the end collapses: no direction of its own
    const MeshData ribbon = MakeRibbon(track.centre, track.right, 2.0f);
    for (const glm::vec3& n : ribbon.normals) {
        ASSERT_FALSE(std::isnan(n.x) || std::isnan(n.y) || std::isnan(n.z));
        EXPECT_NEAR(n.y, 1.0f, 1e-5f);
    }
}

TEST(MakeRibbon, BadInputGivesAnEmptyMesh) {
    const StraightTrack three(3), one(1);
    // Three centres with two right vectors cannot be paired up, and a track of one point or none
    // has no span to fill.
    std::vector<glm::vec3> twoRights(three.right.begin(), three.right.begin() + 2);
    EXPECT_TRUE(MakeRibbon(three.centre, twoRights, 2.0f).positions.empty());
    EXPECT_TRUE(MakeRibbon(one.centre, one.right, 2.0f).positions.empty());
    EXPECT_TRUE(MakeRibbon({}, {}, 2.0f).positions.empty());
}

TEST(ValidateMesh, NamesWhatIsWrong) {
    const MeshData good = MakePrimitive(Primitive::Quad);
    // Each case copies the good quad and breaks one thing, so the message can be tied to that
    // change; mentions is the text it must contain.
    struct Case {
        const char* what;
        MeshData mesh;
        const char* mentions;
    };
    std::vector<Case> cases;
    cases.push_back({"missing normal", good, "normals"});
    cases.back().mesh.normals.pop_back();
    cases.push_back({"index past the end", good, "index 4"});
    cases.back().mesh.indices[1] = 4;
    cases.push_back({"half a triangle", good, "whole number"});
    cases.back().mesh.indices.pop_back();
    cases.push_back({"short blend shape", good, "'up'"});
    cases.back().mesh.blendShapes.push_back({"up", {glm::vec3(0.0f)}});
    cases.push_back({"too many blend shapes", good, "at most 4"});
    // Every shape gets one delta per vertex, so their number, five, is the only thing wrong.
    for (int i = 0; i < 5; ++i) {
        cases.back().mesh.blendShapes.push_back(
            {"s", std::vector<glm::vec3>(good.positions.size())});
    }
    for (const Case& c : cases) {
        const std::string why = ValidateMesh(c.mesh);
        EXPECT_NE(why.find(c.mentions), std::string::npos) << c.what << ": " << why;
    }
    EXPECT_EQ(ValidateMesh(good), "");
    EXPECT_EQ(ValidateMesh(MeshData{}), "");  // empty draws nothing, but is not broken
}

}  // namespace
}  // namespace em
