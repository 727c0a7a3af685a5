/*
 * Checks how a frame's mesh draws are culled and grouped before drawing. Plan takes the frame and,
 * when there are shadows, the sun's view-projection, then fills one list of groups: opaque,
 * transparent, additive and finally shadow casters. The First... indices mark where the later
 * sections begin, so Count(0, FirstShadow()) measures the view and the rest measures the shadow
 * pass. These results describe the latest Plan call, so it has to come before any query.
 */
#include "platform/render/mesh_passes.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/shadow_fit.h"

namespace em {
namespace {

// A camera at the origin looking down -z, 60 degrees high, square picture, 0.1..100 m.
RenderCamera LookingDownMinusZ() {
    RenderCamera c;
    c.position = glm::vec3(0.0f);
    c.view = glm::lookAt(c.position, glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
    c.projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    return c;
}

MeshDraw BoxAt(glm::vec3 position, float scale = 1.0f) {
    MeshDraw d;
    d.mesh = PrimitiveMeshId(Primitive::Box);
    d.model = glm::scale(glm::translate(glm::mat4(1.0f), position), glm::vec3(scale));
    return d;
}

TEST(MeshPasses, TheViewKeepsWhatItsFrustumTouches) {
    const struct {
        const char* name;
        glm::vec3 position;
        float scale;
        bool kept;
    } cases[] = {
        {"straight ahead", {0, 0, -10}, 1, true},
        {"behind the camera", {0, 0, 10}, 1, false},
        {"far off to the side", {40, 0, -10}, 1, false},
        {"its centre off to the side, its edge in view", {7, 0, -10}, 3, true},
        {"past the far plane", {0, 0, -110}, 1, false},
        {"closer than the near plane but around the eye", {0, 0, 0}, 1, true},
    };
    // At a depth of 10 m the view reaches 10 * tan(30 degrees) = 5.77 m to each side. The box of
    // scale 3 at x = 7 starts at x = 5.5 and so is partly visible, though its centre is not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MeshPasses passes;
        RenderFrame frame;
        frame.camera = LookingDownMinusZ();
        frame.meshes.push_back(BoxAt(c.position, c.scale));
        passes.Plan(frame, nullptr);
        EXPECT_EQ(passes.Count(0, passes.FirstShadow()).drawCalls, c.kept ? 1 : 0);
        EXPECT_EQ(passes.CulledFromView(), c.kept ? 0 : 1);
    }
}

TEST(MeshPasses, BlendShapesWidenTheBoundsByTheirWeight) {
    // A small triangle whose only vertex moves 20 m to the side at full weight.
    MeshData mesh;
    mesh.positions = {{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0.1f, 0}};
    mesh.normals.assign(3, glm::vec3(0, 0, 1));
    mesh.indices = {0, 1, 2};
    // All three vertices share one delta, so at full weight the triangle slides from x = 20 to x =
    // 0 without changing shape.
    mesh.blendShapes.push_back({"Fly", {{-20, 0, 0}, {-20, 0, 0}, {-20, 0, 0}}});
    MeshPasses passes;
    passes.SetMesh(MeshId{100}, mesh);
    RenderFrame frame;
    frame.camera = LookingDownMinusZ();
    MeshDraw d;
    d.mesh = MeshId{100};
    d.model = glm::translate(glm::mat4(1.0f), {20, 0, -10});  // out of view until it flies in
    frame.meshes.push_back(d);
    passes.Plan(frame, nullptr);
    EXPECT_EQ(passes.CulledFromView(), 1);
    frame.meshes[0].blendWeights[0] = 1.0f;
    // Planning again with the same object must replace the earlier cull count, not add to it.
    passes.Plan(frame, nullptr);
    EXPECT_EQ(passes.CulledFromView(), 0);
}

TEST(MeshPasses, ShadowCastersAreCulledToTheSunsBoxNotToTheView) {
    RenderFrame frame;
    frame.camera = LookingDownMinusZ();
    const glm::vec3 sun{0, -1, 0};  // straight down
    const ShadowFit fit = FitShadowToView(frame.camera, sun, 40.0f, kShadowMapSize);
    frame.meshes.push_back(BoxAt({0, 30, -10}));  // above the view: casts into it
    frame.meshes.push_back(BoxAt({0, 0, 60}));    // behind the camera, under no part of the view
    frame.meshes.push_back(BoxAt({0, 0, -10}));   // in view, casts
    frame.meshes.push_back(BoxAt({1, 0, -10}));   // in view, casts nothing
    frame.meshes.back().castShadows = false;
    frame.meshes.push_back(BoxAt({-1, 0, -10}));  // in view, transparent: never casts
    frame.meshes.back().transparent = true;
    MeshPasses passes;
    passes.Plan(frame, &fit.viewProjection);
    const auto& groups = passes.Groups();
    // A group may hold many instances, so casters are found by adding up the counts rather than by
    // counting groups.
    uint32_t casters = 0;
    for (size_t g = passes.FirstShadow(); g < groups.size(); ++g)
        casters += groups[g].count;
    EXPECT_EQ(casters, 2u) << "the box above and the box in view";
    // Only the box behind the camera counts as culled. The box with castShadows off and the
    // transparent one are no casters to begin with, so they appear in neither figure.
    EXPECT_EQ(passes.CulledFromShadow(), 1);
    EXPECT_EQ(passes.CulledFromView(), 2) << "the box above and the one behind";
    // Taken from the mesh itself, so the expected totals hold however finely the box is divided:
    // two casters in the shadow pass, three boxes in view.
    const int boxTriangles = static_cast<int>(MakePrimitive(Primitive::Box).indices.size() / 3);
    EXPECT_EQ(passes.Count(passes.FirstShadow(), groups.size()).triangles, 2 * boxTriangles);
    EXPECT_EQ(passes.Count(0, passes.FirstShadow()).triangles, 3 * boxTriangles);
}

TEST(MeshPasses, KindsAndMeshesGroupApartAndUnknownMeshesAreKept) {
    RenderFrame frame;
    frame.camera = LookingDownMinusZ();
    for (int i = 0; i < 4; ++i)
        frame.meshes.push_back(BoxAt({static_cast<float>(i) - 2.0f, 0, -10}));
    frame.meshes.push_back(BoxAt({0, 1, -10}));
    frame.meshes.back().mesh = MeshId{999};  // the backend warns about it; planning keeps it
    frame.meshes.push_back(BoxAt({0, 2, -10}));
    frame.meshes.back().transparent = true;
    frame.meshes.push_back(BoxAt({0, 3, -10}));
    frame.meshes.back().transparent = true;
    frame.meshes.push_back(BoxAt({0, 4, -10}));
    frame.meshes.back().additive = true;
    MeshPasses passes;
    passes.Plan(frame, nullptr);
    // Boxes, the unknown mesh, the transparent boxes (one run: same mesh), the additive box.
    ASSERT_EQ(passes.Groups().size(), 4u);
    EXPECT_EQ(passes.Groups()[0].count, 4u);
    EXPECT_EQ(passes.Groups()[1].mesh, MeshId{999});
    // Groups 0 and 1 are opaque, 2 is transparent and 3 additive. Without a sun matrix there are
    // no casters, so FirstShadow equals the number of groups, and all eight draws remain as
    // instances.
    EXPECT_EQ(passes.FirstTransparent(), 2u);
    EXPECT_EQ(passes.Groups()[2].count, 2u);
    EXPECT_EQ(passes.FirstAdditive(), 3u);
    EXPECT_EQ(passes.FirstShadow(), 4u);
    EXPECT_EQ(passes.Instances().size(), 8u);
    EXPECT_EQ(passes.Triangles(passes.Groups()[1]), 0) << "an unknown mesh counts nothing";
}

}  // namespace
}  // namespace em
