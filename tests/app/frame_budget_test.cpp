// The triangle budget of the shipped game: level 1, played to its win on a portrait phone
// screen, never draws more mesh triangles in a pass than a phone's GPU (and software GL) can
// take at 60 frames a second, and a group of breakable blocks stays a few hundred triangles.
// A new mesh, a generator default or a lost culling step that multiplies the cost fails here.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/temp_folder.h"
#include "platform/content/data_asset.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/render_assets.h"
#include "platform/render/scene_renderer.h"

namespace em {
namespace {

using Kind = PointerEvent::Kind;

// Measured on the shipped level 1 (the most drawn in one frame; blocks of 170 triangles, the
// view and the shadow map culled): about 10,700 triangles in the 3D pass and 8,500 in the
// shadow map. The limits leave room for content to grow by half, not for a mesh that
// multiplies it (the blocks alone were 210,000 before they had a budget).
constexpr int kSceneTriangleLimit = 16000;
constexpr int kShadowTriangleLimit = 16000;
// The blocks of one group (three) together.
constexpr int kBlockGroupTriangleLimit = 1000;

TEST(FrameBudget, LevelOneDrawsItsPassesWithinTheTriangleBudget) {
    const auto save = test::FreshFolder("em_frame_budget");
    test::GameDriver game(save);
    ASSERT_TRUE(game.Ok());
    const glm::ivec2 screen(540, 960);
    game.GetEngine().GetInput().screenSize = screen;
    ASSERT_TRUE(game.Ready());
    NullRenderBackend backend(screen);
    SceneRenderer renderer(backend);
    RenderFrame frame;
    int sceneMost = 0, shadowMost = 0, culledMost = 0;
    const std::vector<test::GameDriver::Step> winningLine = {
        {0.0, Kind::Down, 0.5f},  {0.2, Kind::Move, 0.40f}, {3.5, Kind::Move, 0.60f},
        {6.8, Kind::Move, 0.40f}, {10.0, Kind::Up, 0.40f},
    };
    const bool won = game.Play(
        winningLine,
        [&] {
            game.GetEngine().GetInput().screenSize = screen;
            renderer.Build(frame, screen);
            backend.Render(frame);
            const RenderStats s = backend.Stats();
            sceneMost = std::max(sceneMost, s.scene.triangles);
            shadowMost = std::max(shadowMost, s.shadow.triangles);
            culledMost = std::max(culledMost, s.culledFromView);
            return game.State() == "Win";
        },
        60.0);
    ASSERT_TRUE(won) << game.State();
    EXPECT_GT(sceneMost, 1000) << "the level is drawn at all";
    EXPECT_LE(sceneMost, kSceneTriangleLimit);
    EXPECT_LE(shadowMost, kShadowTriangleLimit);
    EXPECT_GT(culledMost, 0) << "what lies behind the camera or far down the track is left out";
    std::printf("level 1 at 540x960: at most %d triangles in the 3D pass, %d in the shadow map\n",
                sceneMost, shadowMost);
}

TEST(FrameBudget, AGroupOfBlocksStaysUnderAThousandTriangles) {
    const auto save = test::FreshFolder("em_frame_budget_blocks");
    test::GameDriver game(save);  // loads and checks the shipped content
    ASSERT_TRUE(game.Ok());
    const auto* block = AssetRegistry::Find<MeshAsset>("BlockMesh");
    ASSERT_NE(block, nullptr);
    const int triangles = static_cast<int>(block->Mesh()->indices.size() / 3);
    EXPECT_LE(3 * triangles, kBlockGroupTriangleLimit) << triangles << " per block";
    std::printf("a block: %d triangles\n", triangles);
}

}  // namespace
}  // namespace em
