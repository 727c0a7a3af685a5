// Frames drawn by the real OpenGL backend offscreen (SDL_VIDEODRIVER=offscreen, Mesa's
// software GL), read back from PNG screenshots and checked for plain facts.

#include "platform/window/gl_backend.h"

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gl_test_support.h"
#include "platform/window/window.h"

// The GL driver's own leak at exit, once PinGlDriver keeps its name known (gl_test_support.h).
// Defined once for the whole test program.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:_dri.so\n";
}

namespace em {
namespace {

constexpr glm::vec4 kBackground{0.05f, 0.05f, 0.08f, 1.0f};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
    /// The pixel's colour; (-1, -1, -1) when there is no image, which fails every check.
    glm::ivec3 At(glm::vec2 pixel) const {
        if (rgb.empty()) return glm::ivec3(-1);
        const int x = std::clamp(static_cast<int>(pixel.x), 0, width - 1);
        const int y = std::clamp(static_cast<int>(pixel.y), 0, height - 1);
        const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
};

class GlBackendTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Offscreen unless the caller picked a driver (x11 under Xvfb tests presenting too).
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.width = 480;
        options.height = 270;
        options.vsync = false;
        options.fpsCap = 0;
        window_ = Window::Create(options, &error_).release();
        PinGlDriver();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }
    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no OpenGL context offscreen: " << error_;
        window_->Poll();
        frame.Clear();
        frame.camera = CameraAt({0, 0, 5}, {0, 0, 0});
        frame.light.direction = {0, 0, -1};  // from behind the camera: faces towards it are lit
        frame.ambient = glm::vec3(0.1f);
        frame.ambientGround = glm::vec3(0.1f);
    }

    RenderBackend& backend() { return window_->Backend(); }
    glm::ivec2 size() const { return window_->PixelSize(); }

    RenderCamera CameraAt(glm::vec3 eye, glm::vec3 target) const {
        RenderCamera camera;
        camera.position = eye;
        camera.view = glm::lookAt(eye, target, glm::vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(60.0f),
                                             static_cast<float>(size().x) / size().y, 0.1f, 100.0f);
        camera.clearColor = kBackground;
        return camera;
    }

    glm::vec2 ScreenOf(glm::vec3 world) const {
        return glm::vec2(WorldToScreen(frame.camera, world, size()));
    }

    // Renders the frame, reads it back through a PNG, and presents it.
    Image Shoot() {
        backend().Render(frame);
        // ctest runs each case in its own process, in parallel: one file per process and case.
        const std::string path = testing::TempDir() + "/em_gl_" + std::to_string(getpid()) + "_" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 ".png";
        EXPECT_TRUE(backend().Screenshot(path));
        Image image;
        int channels = 0;
        uint8_t* data = stbi_load(path.c_str(), &image.width, &image.height, &channels, 3);
        if (data) {
            image.rgb.assign(data, data + static_cast<size_t>(image.width) * image.height * 3);
            stbi_image_free(data);
        }
        std::remove(path.c_str());
        window_->Present();
        EXPECT_EQ(glm::ivec2(image.width, image.height), size());
        return image;
    }

    static MeshDraw Box(glm::vec3 position, glm::vec4 color, glm::vec3 scale = glm::vec3(1)) {
        MeshDraw draw;
        draw.mesh = PrimitiveMeshId(Primitive::Box);
        draw.model = glm::scale(glm::translate(glm::mat4(1.0f), position), scale);
        draw.baseColor = color;
        return draw;
    }

    static bool IsBackground(glm::ivec3 c) {
        const glm::ivec3 bg = glm::ivec3(glm::vec3(kBackground) * 255.0f + 0.5f);
        return std::abs(c.r - bg.r) <= 2 && std::abs(c.g - bg.g) <= 2 && std::abs(c.b - bg.b) <= 2;
    }

    static Window* window_;
    static std::string error_;
    RenderFrame frame;
};

Window* GlBackendTest::window_ = nullptr;
std::string GlBackendTest::error_;

TEST_F(GlBackendTest, DrawsABoxAPanelAndText) {
    frame.meshes.push_back(Box({0, 0, 0}, {1, 0, 0, 1}));
    frame.AddUiRect({10, 10, 60, 30}, {0, 1, 0, 1});
    const PixelRect label{300, 220, 170, 40};
    frame.AddUiText("SCORE 42", label, 24, {1, 1, 1, 1});
    const Image image = Shoot();
    ASSERT_FALSE(image.rgb.empty());

    const glm::ivec3 box = image.At(ScreenOf({0, 0, 0.5f}));
    EXPECT_GT(box.r, 200) << "box centre should be lit red";
    EXPECT_LT(box.g, 40);
    EXPECT_LT(box.b, 40);
    const glm::ivec3 panel = image.At({40, 25});
    EXPECT_GT(panel.g, 240);
    EXPECT_LT(panel.r, 20);
    EXPECT_TRUE(IsBackground(image.At({470, 100})));

    int inked = 0;
    for (int y = 220; y < 260; ++y) {
        for (int x = 300; x < 470; ++x)
            inked += !IsBackground(image.At(glm::vec2(x, y)));
    }
    EXPECT_GT(inked, 200) << "the label's region should show text";
    int stray = 0;  // and nothing outside the things drawn
    for (int y = 100; y < 200; ++y)
        stray += !IsBackground(image.At(glm::vec2(20, y)));
    EXPECT_EQ(stray, 0);
}

TEST_F(GlBackendTest, LightsFromTheSunsSide) {
    MeshDraw sphere;
    sphere.mesh = PrimitiveMeshId(Primitive::Sphere);
    sphere.model = glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    sphere.baseColor = {1, 1, 1, 1};
    frame.meshes.push_back(sphere);
    frame.light.direction = {0, -1, 0};  // straight down
    const Image image = Shoot();
    const glm::ivec3 top = image.At(ScreenOf({0, 0.8f, 0.55f}));
    const glm::ivec3 bottom = image.At(ScreenOf({0, -0.8f, 0.55f}));
    EXPECT_GT(top.r, bottom.r + 100);
    EXPECT_GE(bottom.r, 20);  // ambient still reaches the shaded side
}

TEST_F(GlBackendTest, FogFadesFarThingsToTheFogColour) {
    frame.fog = {true, glm::vec3(kBackground), 2.0f, 30.0f};
    frame.meshes.push_back(Box({-1, 0, 0}, {1, 0, 0, 1}));  // near: 4.5 m to its face
    frame.meshes.push_back(Box({6, 0, -40}, {1, 0, 0, 1}, glm::vec3(6)));  // beyond the end
    const Image image = Shoot();
    EXPECT_GT(image.At(ScreenOf({-1, 0, 0.5f})).r, 150);
    EXPECT_TRUE(IsBackground(image.At(ScreenOf({6, 0, -37}))));
}

TEST_F(GlBackendTest, RepeatedMeshesAreDrawnInstanced) {
    for (int i = 0; i < 2000; ++i) {
        MeshDraw d = Box({(i % 50) * 0.3f - 7.5f, (i / 50) * 0.3f - 6.0f, -10.0f}, {0, 0, 1, 1},
                         glm::vec3(0.2f));
        // Interleaving two meshes in the list still ends up as one batch per mesh.
        if (i % 2) d.mesh = PrimitiveMeshId(Primitive::Sphere);
        frame.meshes.push_back(d);
    }
    frame.AddUiText("2,000", glm::vec2(10, 10), 20, {1, 1, 1, 1});
    backend().Render(frame);
    const RenderStats stats = backend().Stats();
    EXPECT_EQ(stats.meshDraws, 2000);
    EXPECT_EQ(stats.meshBatches, 2);
    // Each batch is drawn once into the picture and once into the sun's shadow map; the text
    // is one more, in the UI pass.
    EXPECT_EQ(stats.scene.drawCalls, 2);
    EXPECT_EQ(stats.shadow.drawCalls, 2);
    EXPECT_EQ(stats.ui.drawCalls, 1);
    EXPECT_EQ(stats.scene.triangles, stats.shadow.triangles);
    EXPECT_EQ(stats.scene.triangles,
              1000 * static_cast<int>(MakePrimitive(Primitive::Box).indices.size() / 3 +
                                      MakePrimitive(Primitive::Sphere).indices.size() / 3));
    window_->Present();
}

TEST_F(GlBackendTest, TransparentMeshesBlendOverOpaqueOnesWhateverTheListOrder) {
    MeshDraw glass;
    glass.mesh = PrimitiveMeshId(Primitive::Quad);
    glass.model = glm::translate(glm::mat4(1.0f), {0, 0, 1});
    glass.baseColor = {1, 0, 0, 0.5f};
    glass.emission = {1, 0, 0, 0};
    glass.transparent = true;
    frame.meshes.push_back(glass);  // listed before what is behind it
    frame.meshes.push_back(Box({0, 0, -1}, {0, 0, 1, 1}));
    const glm::ivec3 centre = Shoot().At(ScreenOf({0, 0, 1}));
    EXPECT_GT(centre.r, 90);
    EXPECT_GT(centre.b, 90);
}

TEST_F(GlBackendTest, AdditiveMeshesOnlyAddLightWhicheverComesFirst) {
    const glm::vec3 centre(0, 0, 1);
    frame.meshes.push_back(Box({0, 0, -1}, {0, 0, 1, 1}));
    const glm::ivec3 plain = Shoot().At(ScreenOf(centre));
    for (int order = 0; order < 2; ++order) {
        SCOPED_TRACE(order);
        frame.Clear();
        MeshDraw glow;
        glow.mesh = PrimitiveMeshId(Primitive::Quad);
        glow.model = glm::translate(glm::mat4(1.0f), centre);
        glow.baseColor = {0, 0, 0, 1};
        glow.emission = {1, 0, 0, 0};
        glow.additive = true;
        MeshDraw near = glow;  // a second glow in front, listed before or after
        near.model = glm::translate(glm::mat4(1.0f), centre + glm::vec3(0, 0, 0.5f));
        near.emission = {0, 0.5f, 0, 0};
        if (order == 0) frame.meshes.push_back(near);
        frame.meshes.push_back(glow);
        frame.meshes.push_back(Box({0, 0, -1}, {0, 0, 1, 1}));
        if (order == 1) frame.meshes.push_back(near);
        const glm::ivec3 lit = Shoot().At(ScreenOf(centre));
        EXPECT_GT(lit.r, plain.r + 100) << "red added";
        EXPECT_GT(lit.g, plain.g + 40) << "green added over it, not hidden by it";
        EXPECT_GE(lit.b, plain.b - 2) << "never darker than what is behind";
    }
}

TEST_F(GlBackendTest, TransparentMeshesAreDrawnFarToNear) {
    const auto pane = [](float z, glm::vec4 color) {
        MeshDraw d;
        d.mesh = PrimitiveMeshId(Primitive::Quad);
        d.model = glm::translate(glm::mat4(1.0f), {0, 0, z});
        d.baseColor = color;
        d.transparent = true;
        return d;
    };
    frame.ambient = glm::vec3(1.0f);  // unlit look: the panes show their own colour
    frame.light.intensity = 0.0f;
    frame.meshes.push_back(pane(1.0f, {0, 1, 0, 0.5f}));   // near
    frame.meshes.push_back(pane(-1.0f, {1, 0, 0, 0.5f}));  // far
    // Far first: green covers half of (red over background); the other order swaps them.
    const glm::ivec3 centre = Shoot().At(ScreenOf({0, 0, 1}));
    EXPECT_GT(centre.g, centre.r + 40);
}

TEST_F(GlBackendTest, MirroredInstancesShowTheirOutside) {
    frame.meshes.push_back(Box({0, 0, 0}, {1, 0, 0, 1}, {-1, 1, 1}));
    // The lit front face, not the dark inside of the back face.
    EXPECT_GT(Shoot().At(ScreenOf({0, 0, 0.5f})).r, 200);
}

TEST_F(GlBackendTest, BlendShapesMoveVertices) {
    MeshData lifted = MakePrimitive(Primitive::Quad);
    lifted.blendShapes.push_back(
        {"lift", std::vector<glm::vec3>(lifted.positions.size(), glm::vec3(0, 1, 0))});
    const MeshId id = backend().CreateMesh(lifted);
    ASSERT_TRUE(id.IsValid());
    MeshDraw d;
    d.mesh = id;
    d.baseColor = {0, 0, 0, 1};
    d.emission = {1, 1, 1, 0};
    for (float weight : {0.0f, 1.0f}) {
        frame.meshes = {d};
        frame.meshes[0].blendWeights[0] = weight;
        const Image image = Shoot();
        const bool atRest = weight == 0.0f;
        EXPECT_EQ(IsBackground(image.At(ScreenOf({0, 0, 0}))), !atRest) << weight;
        EXPECT_EQ(IsBackground(image.At(ScreenOf({0, 1, 0}))), atRest) << weight;
    }
    // Replacing it with a rigid mesh leaves no blend shape behind.
    ASSERT_TRUE(backend().UpdateMesh(id, MakePrimitive(Primitive::Quad)));
    frame.meshes = {d};
    frame.meshes[0].blendWeights[0] = 1.0f;
    const Image image = Shoot();
    EXPECT_FALSE(IsBackground(image.At(ScreenOf({0, 0, 0}))));
    EXPECT_TRUE(IsBackground(image.At(ScreenOf({0, 1, 0}))));
    backend().DestroyMesh(id);
}

TEST_F(GlBackendTest, UiCoversTheSceneInListOrder) {
    frame.meshes.push_back(Box({0, 0, 0}, {1, 0, 0, 1}));
    const glm::vec2 centre = ScreenOf({0, 0, 0.5f});
    frame.AddUiRect({centre.x - 20, centre.y - 20, 40, 40}, {0, 0, 1, 1});
    frame.AddUiRect({centre.x, centre.y - 20, 40, 40}, {0, 1, 0, 1});  // later: on top
    const Image image = Shoot();
    EXPECT_GT(image.At(centre + glm::vec2(-10, 0)).b, 240);
    EXPECT_GT(image.At(centre + glm::vec2(10, 0)).g, 240);
    EXPECT_LT(image.At(centre + glm::vec2(10, 0)).b, 20);
}

TEST_F(GlBackendTest, ImagesShowUprightWithTheirColours) {
    // 2x2: red, green on the top row; blue, white below.
    const std::vector<uint8_t> pixels = {255, 0, 0,   255, 0,   255, 0,   255,
                                         0,   0, 255, 255, 255, 255, 255, 255};
    const ImageId image = backend().CreateImage(2, 2, pixels);
    ASSERT_TRUE(image.IsValid());
    frame.AddUiRect({100, 50, 200, 200}, {1, 1, 1, 1}, image);
    const Image shot = Shoot();
    const glm::ivec3 topLeft = shot.At({110, 60}), topRight = shot.At({290, 60});
    const glm::ivec3 bottomLeft = shot.At({110, 240}), bottomRight = shot.At({290, 240});
    EXPECT_GT(topLeft.r, 240);
    EXPECT_LT(topLeft.g, 15);
    EXPECT_GT(topRight.g, 240);
    EXPECT_LT(topRight.r, 15);
    EXPECT_GT(bottomLeft.b, 240);
    EXPECT_LT(bottomLeft.r, 15);
    EXPECT_GT(bottomRight.r, 240);
    EXPECT_GT(bottomRight.b, 240);
    backend().DestroyImage(image);
}

TEST_F(GlBackendTest, StaleIdsDrawNothingAndHarmNothing) {
    frame.meshes.push_back({MeshId{999999}});
    SpriteDraw sprite;
    sprite.image = ImageId{999999};
    frame.sprites.push_back(sprite);
    frame.AddUiRect({0, 0, 50, 50}, {1, 1, 1, 1}, ImageId{999999});
    frame.meshes.push_back(Box({0, 0, 0}, {1, 0, 0, 1}));
    const Image image = Shoot();
    EXPECT_GT(image.At(ScreenOf({0, 0, 0.5f})).r, 200);
    EXPECT_TRUE(IsBackground(image.At({25, 25})));
}

TEST_F(GlBackendTest, FollowsTheDrawableWhenItChangesSize) {
    const glm::ivec2 before = size();
    window_->SetFullscreen(true);
    const WindowEvents& events = window_->Poll();
    const glm::ivec2 after = size();
    if (after == before) {
        window_->SetFullscreen(false);
        window_->Poll();
        GTEST_SKIP() << "the surface keeps its size in fullscreen here (offscreen driver, or an X "
                        "server without a window manager)";
    }
    EXPECT_TRUE(events.resized);
    EXPECT_EQ(events.pixelSize, after);
    EXPECT_EQ(backend().PixelSize(), after);
    frame.camera = CameraAt({0, 0, 5}, {0, 0, 0});
    frame.meshes.push_back(Box({0, 0, 0}, {1, 0, 0, 1}));
    // A corner marker in the new size's pixels: stale viewports or UI projections miss it.
    frame.AddUiRect({static_cast<float>(after.x) - 20, static_cast<float>(after.y) - 20, 20, 20},
                    {0, 1, 0, 1});
    const Image image = Shoot();
    EXPECT_GT(image.At(glm::vec2(after) - glm::vec2(5)).g, 240);
    EXPECT_GT(image.At(ScreenOf({0, 0, 0.5f})).r, 200);
    window_->SetFullscreen(false);
    window_->Poll();
    EXPECT_EQ(size(), before);
}

TEST_F(GlBackendTest, ScreenshotNeedsAFreshFrameAndAWritablePath) {
    backend().Render(frame);
    EXPECT_FALSE(backend().Screenshot("/nonexistent-directory/shot.png"));
    window_->Present();
    EXPECT_FALSE(backend().Screenshot(testing::TempDir() + "/after_present.png"));
}

// A box on a plane under a low sun from the left: its shadow falls on the ground to its right.
TEST_F(GlBackendTest, ABoxCastsASoftShadowOnThePlaneUnderIt) {
    frame.camera = CameraAt({0, 6, 7}, {0.5f, 0, 0});
    frame.light.direction = {1, -1, 0};
    frame.ambient = frame.ambientGround = glm::vec3(0.3f);
    frame.meshes.push_back(Box({0, -0.05f, 0}, {0.8f, 0.8f, 0.8f, 1}, {12, 0.1f, 12}));
    frame.meshes.push_back(Box({0, 0.5f, 0}, {0.9f, 0.4f, 0.2f, 1}));
    const glm::vec3 shadowed(1.0f, 0.0f, 0.0f), lit(1.0f, 0.0f, 1.6f), pastShadow(2.6f, 0, 0);
    Image image = Shoot();
    const glm::ivec3 inShadow = image.At(ScreenOf(shadowed));
    const glm::ivec3 beside = image.At(ScreenOf(lit));
    EXPECT_LT(inShadow.r + 40, beside.r) << "the ground under the box's shadow is darker";
    EXPECT_NEAR(image.At(ScreenOf(pastShadow)).r, beside.r, 3) << "and only there";
    // The edge is soft: between the shadow and the lit ground there are in-between shades.
    int between = 0;
    for (float z = 0.3f; z < 0.8f; z += 0.01f) {
        const int r = image.At(ScreenOf({1.0f, 0.0f, z})).r;
        between += r > inShadow.r + 5 && r < beside.r - 5;
    }
    EXPECT_GE(between, 2);

    frame.picture.shadows = false;  // the switch
    image = Shoot();
    EXPECT_NEAR(image.At(ScreenOf(shadowed)).r, image.At(ScreenOf(lit)).r, 3);
}

// Counts the pixels that are neither the background nor the shape's flat colour.
int InBetweenPixels(const Image& image, glm::ivec3 background, glm::ivec3 fill) {
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const glm::ivec3 c = image.At(glm::vec2(x, y));
            const auto near = [&](glm::ivec3 a) {
                return std::abs(c.r - a.r) <= 6 && std::abs(c.g - a.g) <= 6 &&
                       std::abs(c.b - a.b) <= 6;
            };
            count += !near(background) && !near(fill);
        }
    }
    return count;
}

TEST_F(GlBackendTest, SlantedEdgesAreAntiAliasedByEitherModeUnlessSwitchedOff) {
    MeshDraw quad;  // an unlit, evenly coloured square turned by 20 degrees: slanted edges
    quad.mesh = PrimitiveMeshId(Primitive::Quad);
    quad.model = glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(3.0f)), glm::radians(20.0f),
                             glm::vec3(0, 0, 1));
    quad.baseColor = {0, 0, 0, 1};
    quad.emission = {1, 1, 1, 0};
    frame.meshes.push_back(quad);
    frame.picture.shadows = false;
    frame.picture.rim = 0.0f;
    for (const AntiAliasing mode : {AntiAliasing::Msaa, AntiAliasing::Fxaa}) {
        SCOPED_TRACE(std::string(AntiAliasingName(mode)));
        window_->SetAntiAliasing(mode);
        frame.picture.antiAliasing = true;
        Image image = Shoot();
        const glm::ivec3 fill = image.At(glm::vec2(size() / 2));
        const glm::ivec3 background = image.At(glm::vec2(2, 2));
        ASSERT_GT(fill.r, 200);
        // Along the square's slanted edges (about 560 pixels around), pixels an edge cuts get
        // a blend of both colours.
        EXPECT_GT(InBetweenPixels(image, background, fill), 150);

        frame.picture.antiAliasing = false;  // the scene's switch
        image = Shoot();
        EXPECT_EQ(InBetweenPixels(image, background, fill), 0);
    }
    window_->SetAntiAliasing(AntiAliasing::Off);
    frame.picture.antiAliasing = true;
    Image image = Shoot();
    EXPECT_EQ(InBetweenPixels(image, image.At(glm::vec2(2, 2)), image.At(glm::vec2(size() / 2))),
              0);
    window_->SetAntiAliasing(AntiAliasing::Msaa);
}

TEST_F(GlBackendTest, TheFilterLeavesWorldLabelsSharpAndStillHidesThemBehindTheScene) {
    frame.picture.shadows = false;
    frame.AddWorldText("WWW 888", {0, 0.8f, 0}, 0.5f, {1, 1, 1, 1});
    frame.AddWorldText("HIDDEN", {0, -0.8f, -2}, 0.5f, {1, 0.2f, 0.2f, 1});
    MeshDraw wall = Box({0, -0.8f, -1}, {0.1f, 0.1f, 0.6f, 1}, {3, 0.8f, 0.2f});
    frame.meshes.push_back(wall);
    window_->SetAntiAliasing(AntiAliasing::Off);
    const Image plain = Shoot();
    window_->SetAntiAliasing(AntiAliasing::Fxaa);
    const Image filtered = Shoot();
    window_->SetAntiAliasing(AntiAliasing::Msaa);
    ASSERT_EQ(plain.rgb.size(), filtered.rgb.size());
    // The label's glyphs come out exactly as without the filter.
    const glm::vec2 label = ScreenOf({0, 0.8f, 0});
    int differing = 0, bright = 0;
    for (int dy = -20; dy <= 20; ++dy) {
        for (int dx = -80; dx <= 80; ++dx) {
            const glm::vec2 p = label + glm::vec2(dx, dy);
            differing += plain.At(p) != filtered.At(p);
            bright += filtered.At(p).g > 200;
        }
    }
    EXPECT_GT(bright, 50) << "the label is drawn";
    EXPECT_EQ(differing, 0);
    // The label behind the wall stays hidden: no red pixels where the wall is.
    int red = 0;
    const glm::vec2 hidden = ScreenOf({0, -0.8f, -1});
    for (int dx = -60; dx <= 60; ++dx) {
        const glm::ivec3 c = filtered.At(hidden + glm::vec2(dx, 0));
        red += c.r > 150 && c.g < 120;
    }
    EXPECT_EQ(red, 0);
}

TEST_F(GlBackendTest, ACasterOutsideTheViewStillShadowsWhatTheViewShows) {
    // The camera looks down at the ground; the box hangs above and behind it, out of view,
    // between the ground and a low sun.
    frame.camera = CameraAt({0, 3, 0}, {0, 0, -3});
    frame.light.direction = {0, -1, -1};
    frame.ambient = frame.ambientGround = glm::vec3(0.3f);
    frame.meshes.push_back(Box({0, -0.05f, -3}, {0.8f, 0.8f, 0.8f, 1}, {12, 0.1f, 12}));
    frame.meshes.back().castShadows = false;
    frame.meshes.push_back(Box({0, 4.5f, 1.5f}, {0.9f, 0.4f, 0.2f, 1}, {1.5f, 1.5f, 1.5f}));
    Image image = Shoot();
    const RenderStats stats = backend().Stats();
    EXPECT_EQ(stats.culledFromView, 1) << "the box is not in the picture";
    EXPECT_EQ(stats.shadow.drawCalls, 1) << "but it casts";
    const glm::ivec3 shadowed = image.At(ScreenOf({0, 0, -3}));
    const glm::ivec3 lit = image.At(ScreenOf({2.5f, 0, -3}));
    EXPECT_LT(shadowed.r + 40, lit.r);
}

}  // namespace
}  // namespace em
