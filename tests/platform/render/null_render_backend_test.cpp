/*
 * Checks the backend that draws nothing yet still keeps the rules of a real one. It hands out ids
 * for meshes and images, refuses broken data, counts frames and measures text. Code that runs
 * without a screen can therefore still notice a bad mesh or a stale id.
 */
#include "platform/render/null_render_backend.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace em {
namespace {

TEST(NullRenderBackend, HandsOutAndChecksIds) {
    NullRenderBackend backend({800, 600});
    std::set<uint32_t> ids;
    for (int i = 0; i < 3; ++i) {
        const MeshId id = backend.CreateMesh(MakePrimitive(Primitive::Box));
        EXPECT_GE(id.value, kFirstRuntimeMeshId);
        ids.insert(id.value);
    }
    EXPECT_EQ(ids.size(), 3u);
    // The set is ordered, so this is the smallest of the three ids.
    const MeshId first{*ids.begin()};
    EXPECT_TRUE(backend.UpdateMesh(first, MakePrimitive(Primitive::Sphere)));
    MeshData broken = MakePrimitive(Primitive::Quad);
    // The index points far beyond the quad's vertices, so creating must give an invalid id and
    // updating must return false.
    broken.indices[0] = 99;
    EXPECT_FALSE(backend.CreateMesh(broken).IsValid());
    EXPECT_FALSE(backend.UpdateMesh(first, broken));
    backend.DestroyMesh(first);
    EXPECT_FALSE(backend.UpdateMesh(first, MakePrimitive(Primitive::Box)));
    backend.DestroyMesh(first);                                           // twice: logged, harmless
    EXPECT_NE(backend.CreateMesh(MakePrimitive(Primitive::Box)), first);  // never reused

    // 4 * 4 pixels of 4 bytes are 64 bytes. A 4 by 5 image would need 80, so the same buffer is
    // refused below.
    const std::vector<uint8_t> pixels(4 * 4 * 4, 255);
    const ImageId image = backend.CreateImage(4, 4, pixels);
    EXPECT_TRUE(image.IsValid());
    EXPECT_FALSE(backend.CreateImage(4, 5, pixels).IsValid());
    EXPECT_FALSE(backend.CreateImage(0, 0, {}).IsValid());
    backend.DestroyImage(image);
    backend.DestroyImage(image);
}

TEST(NullRenderBackend, DrawsNothingButMeasuresLikeTheRealFont) {
    NullRenderBackend backend({1280, 720});
    RenderFrame frame;
    frame.meshes.push_back({MeshId{12345}});  // unknown: ignored like everything else
    frame.AddUiText("Level 3", glm::vec2(0), 24, glm::vec4(1));
    backend.Render(frame);
    backend.Render(frame);
    EXPECT_EQ(backend.FramesRendered(), 2);
    EXPECT_EQ(backend.Stats().drawCalls, 0);
    EXPECT_FALSE(backend.Screenshot(testing::TempDir() + "/null.png"));
    EXPECT_EQ(backend.PixelSize(), glm::ivec2(1280, 720));
    backend.SetPixelSize({640, 480});
    EXPECT_EQ(backend.PixelSize(), glm::ivec2(640, 480));

    const Font font = Font::Load(Font::kDefaultPath, Font::Bake::MetricsOnly);
    // Skips only the comparison of text sizes; the checks above have already run.
    if (!font.IsLoaded()) GTEST_SKIP() << "the game's font is not installed";
    EXPECT_EQ(backend.TextFont().MeasureText("Level 3", 24), font.MeasureText("Level 3", 24));
}

}  // namespace
}  // namespace em
