#include <gtest/gtest.h>

#include <stb/stb_image.h>
#include <cstdlib>
#include <filesystem>
#include <glm/glm.hpp>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    glm::ivec3 At(int x, int y) const {  // y from the top, as in the file
        const size_t i =
            (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

// The facilities sandbox drawn offscreen after 90 frames (1.5 s: the runner is on the track,
// the camera behind it) and read back from the PNG it wrote.
// Runs a shipped scene offscreen for `frames` frames and reads back the picture it wrote.
// Returns false (with `skip` set) when no GL context can be had here.
bool Screenshot(const std::string& scene, int frames, const char* folder, Image& img,
                std::string& skip) {
    if (!std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    const fs::path dir = test::FreshFolder(folder);
    RunOptions o = test::ShippedRun(scene, dir / "save");
    o.frames = frames;
    o.width = 1280;  // the sandbox scenes are laid out for a landscape window
    o.height = 720;
    o.screenshot = dir / "shot.png";
    testing::internal::CaptureStderr();
    const int code = RunGame(o);
    const std::string err = testing::internal::GetCapturedStderr();
    if (code == 3) {
        skip = "no OpenGL context here: " + err;
        return false;
    }
    EXPECT_EQ(code, 0) << err;
    int channels = 0;
    unsigned char* data = stbi_load(o.screenshot.string().c_str(), &img.w, &img.h, &channels, 3);
    EXPECT_NE(data, nullptr) << o.screenshot;
    if (data) {
        img.rgb.assign(data, data + static_cast<size_t>(img.w) * static_cast<size_t>(img.h) * 3);
        stbi_image_free(data);
    }
    fs::remove_all(dir);
    return data != nullptr;
}

TEST(SandboxRender, ScreenshotShowsTheSceneFromBehindTheRunner) {
    Image img;
    std::string skip;
    if (!Screenshot("Facilities", 90, "em_sandbox_render", img, skip)) {
        if (!skip.empty()) GTEST_SKIP() << skip;
        return;
    }
    ASSERT_EQ(img.w, 1280);
    ASSERT_EQ(img.h, 720);

    // Not one flat colour: sky above, ground below.
    const glm::ivec3 sky = img.At(640, 10), ground = img.At(40, 700);
    EXPECT_GT(sky.b, sky.g) << "blue sky at the top";
    EXPECT_GT(ground.g, ground.r) << "green ground at the bottom";
    // The camera follows the runner from behind and above: its red body sits just below the
    // centre of the picture.
    const glm::ivec3 body = img.At(640, 330);
    EXPECT_GT(body.r, 150) << "runner red at the centre";
    EXPECT_LT(body.g, 140);
    // Its world-space label floats above it: light pixels somewhere in the band above.
    int bright = 0;
    for (int y = 240; y < 280; ++y)
        for (int x = 580; x < 700; ++x)
            if (const glm::ivec3 p = img.At(x, y); p.r > 230 && p.g > 230 && p.b > 230) ++bright;
    EXPECT_GT(bright, 30) << "the label's white text";
    // The HUD in the top-left corner: a dark panel with white text over the sky.
    int hudText = 0, hudPanel = 0;
    for (int y = 20; y < 70; ++y) {
        for (int x = 24; x < 430; ++x) {
            const glm::ivec3 p = img.At(x, y);
            if (p.r > 230 && p.g > 230 && p.b > 230) ++hudText;
            if (p.b < sky.b - 40) ++hudPanel;
        }
    }
    EXPECT_GT(hudText, 100) << "the HUD label's text";
    EXPECT_GT(hudPanel, 5000) << "the HUD panel darkens the sky behind it";
}

// The plain sandbox: the left crate (orange, at (-2, 0.4, 4)) covers the pixel where the
// scene's camera (at (0, 4, -8), pitched 20 degrees down, 55 degree field of view) projects its
// centre, computed here with the engine's own camera maths.
TEST(SandboxRender, AKnownBoxCoversThePixelTheCameraProjectsItTo) {
    Image img;
    std::string skip;
    if (!Screenshot("Sandbox", 2, "em_sandbox_render_box", img, skip)) {
        if (!skip.empty()) GTEST_SKIP() << skip;
        return;
    }
    glm::vec3 projected;
    {
        Engine engine;
        engine.GetInput().screenSize = {1280, 720};
        GameObject* cam = GameObject::Create("cam");
        cam->GetTransform().SetPosition({0, 4, -8});
        cam->GetTransform().SetEulerAngles({20, 0, 0});
        cam->AddComponent<Camera>()->fieldOfView = 55;
        projected = cam->GetComponent<Camera>()->WorldToScreenPoint({-2, 0.4f, 4});
    }
    // Left of the centre (a mirrored view would put it on the right, over the ground).
    EXPECT_LT(projected.x, 600.0f);
    // Screen points count from the bottom; the file's rows from the top.
    const glm::ivec3 p =
        img.At(static_cast<int>(projected.x), img.h - 1 - static_cast<int>(projected.y));
    EXPECT_GT(p.r, 120) << "crate orange at (" << projected.x << ", " << projected.y << ")";
    EXPECT_GT(p.r, p.g + 30);
    EXPECT_GT(p.g, p.b + 20);
}

}  // namespace
}  // namespace em::app
