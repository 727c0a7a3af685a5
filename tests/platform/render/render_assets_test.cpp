/*
 * Writes a small project of JSON files to a temporary folder, loads it through the content
 * database, and checks what the scene renderer draws from it. The fixture's files give two objects
 * one common material asset, so a change to that asset has to show up in the draws of both. One
 * test follows the colour from JSON through a tween and a direct edit to the mesh draws. The other
 * adds a broken mesh file and expects the load itself to fail.
 */
#include "platform/render/render_assets.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/content.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/scene_renderer.h"
#include "platform/tween/color_tweens.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// A scene of a skin booth (a two-material compound mesh whose slot 1 is the shared skin) and a
// runner whose only slot is the same shared skin.
class RenderAssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep test processes running side by side out of each
        // other's folder.
        root_ = fs::temp_directory_path() / ("em-render-assets-" + std::string(info->name()) + "-" +
                                             std::to_string(::getpid()));
        // A process id can come round again, so leftovers of an aborted run are cleared first. The
        // subfolders must exist before Write, because an ofstream does not create them.
        fs::remove_all(root_);
        fs::create_directories(root_ / "data");
        fs::create_directories(root_ / "scenes");
        Write("project.json", R"({ "scenes": ["scenes/s.json"] })");
        Write("data/Skin.json", R"({ "type": "MaterialAsset", "baseColor": "#3366FF" })");
        Write("data/Booth.json", R"({ "type": "MeshAsset", "generator": "Compound", "parts": [
            { "generator": "RoundedBox", "size": [2, 0.3, 2], "bevel": 0.1 },
            { "generator": "Cylinder", "radius": 0.4, "height": 1, "position": [0, 0.7, 0],
              "material": 1 } ] })");
        // Slot 0 of the booth has its own red material and a null in the shared list, while slot 1
        // points at Skin.
        Write("scenes/s.json", R"({ "name": "S", "objects": [
            { "name": "Booth", "components": [ { "type": "MeshRenderer",
                "meshAsset": { "asset": "Booth" }, "materials": [ { "baseColor": "#FF0000" } ],
                "sharedMaterials": [ null, { "asset": "Skin" } ] } ] },
            { "name": "Runner", "components": [ { "type": "MeshRenderer", "primitive": "Capsule",
                "sharedMaterials": [ { "asset": "Skin" } ] } ] } ] })");
    }
    void TearDown() override {
        // The error_code overload reports a failed removal without throwing, so cleanup cannot end
        // the test with an exception.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    void Write(const std::string& path, const std::string& text) {
        std::ofstream(root_ / path) << text;
    }

    fs::path root_;
};

TEST_F(RenderAssetsTest, ASharedMaterialRecoloursEveryRendererAndSubMeshesGetTheirSlot) {
    Engine engine;
    LoadResult content = ContentDatabase::Load(root_);
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    SceneManager scenes(*content.database);
    ASSERT_TRUE(scenes.LoadSceneNow("S"));
    auto* skin = AssetRegistry::Find<MaterialAsset>("Skin");
    ASSERT_NE(skin, nullptr);
    const auto* booth = engine.ActiveScene().Find("Booth")->GetComponent<MeshRenderer>();
    ASSERT_NE(booth->meshAsset, nullptr);
    EXPECT_EQ(booth->meshAsset->Mesh()->SubMeshCount(), 2);

    NullRenderBackend backend;
    SceneRenderer renderer(backend);
    RenderFrame frame;
    // The same frame is built again on each call, and the comparisons below expect exactly three
    // draws each time, so Build must replace the earlier draws, not add to them.
    const auto colours = [&] {
        renderer.Build(frame, {640, 360});
        std::vector<std::pair<int, glm::vec4>> out;  // (sub-mesh, colour) in draw order
        for (const MeshDraw& d : frame.meshes)
            out.emplace_back(d.subMesh, d.baseColor);
        return out;
    };
    // Blue is read from the loaded asset instead of being typed in, so the exact comparison does
    // not depend on how the hex colour was rounded. It is a copy and keeps the old value once the
    // tween changes the asset.
    const glm::vec4 red(1, 0, 0, 1), blue = ToVec4(skin->baseColor);
    using Draws = std::vector<std::pair<int, glm::vec4>>;
    EXPECT_EQ(colours(), (Draws{{0, red}, {1, blue}, {0, blue}}));

    const Color green{0, 1, 0, 1};
    Tweens::MaterialColor(*skin, "_BaseColor", green, 0.1f);
    // Ten frames of 1/60 s make about 0.167 s, past the 0.1 s tween, so the colour has settled on
    // exact green.
    for (int i = 0; i < 10; ++i)
        engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(colours(), (Draws{{0, red}, {1, ToVec4(green)}, {0, ToVec4(green)}}));

    // Changing the slot through one renderer changes the asset, so the other follows too.
    engine.ActiveScene().Find("Runner")->GetComponent<MeshRenderer>()->GetMaterial(0).SetColor(
        "_BaseColor", Color{1, 1, 0, 1});
    // Entry 1 is the booth's slot 1, although the edit went through the runner.
    EXPECT_EQ(colours()[1].second, glm::vec4(1, 1, 0, 1));
}

TEST_F(RenderAssetsTest, AMeshAssetThatCannotBeBuiltRefusesTheContentNamingItsFile) {
    // Two points do not enclose an area. The file has to be written before Load, which reads the
    // folder below.
    Write("data/Sign.json",
          R"({ "type": "MeshAsset", "generator": "Extrude", "points": [[0, 0], [1, 0]] })");
    LoadResult content = ContentDatabase::Load(root_);
    ASSERT_FALSE(content.Ok());
    const std::string errors = content.FormatErrors();
    EXPECT_NE(errors.find("data/Sign.json"), std::string::npos) << errors;
    EXPECT_NE(errors.find("at least 3 points"), std::string::npos) << errors;
}

}  // namespace
}  // namespace em
