/*
 * Checks the per-frame draw lists and the projection from world to screen, without a window or an
 * engine. A frame keeps its items in lists and its strings and line points in shared pools, which
 * items refer to by range. The tests cover three rules: clearing keeps the storage, items keep the
 * order they were added in, and bad ranges give empty text.
 */
#include "platform/render/render_frame.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

namespace em {
namespace {

void Fill(RenderFrame& frame, int round) {
    for (int i = 0; i < 50; ++i)
        frame.meshes.push_back({PrimitiveMeshId(Primitive::Box)});
    const std::array<glm::vec3, 3> points = {glm::vec3(0), glm::vec3(1), glm::vec3(2)};
    frame.AddLine(points, 0.1f, glm::vec4(1), glm::vec4(0));
    frame.AddWorldText("+20", {0, 1, 0}, 0.5f, glm::vec4(1));
    frame.AddUiRect({0, 0, 100, 40}, glm::vec4(0, 0, 0, 0.5f));
    // Both strings are eight characters long, so the second round differs in content but needs no
    // more room in the text pool.
    frame.AddUiText(round == 0 ? "Gems: 10" : "Gems: 99", PixelRect{0, 0, 100, 40}, 20,
                    glm::vec4(1));
}

TEST(RenderFrame, AWarmFrameReusesItsStorage) {
    RenderFrame frame;
    Fill(frame, 0);
    frame.Clear();
    EXPECT_TRUE(frame.meshes.empty());
    EXPECT_TRUE(frame.ui.empty());
    EXPECT_TRUE(frame.textPool.empty());
    EXPECT_TRUE(frame.linePoints.empty());
    // The addresses are taken after Clear. Had it released the buffers, the second fill would have
    // to allocate and these pointers would not match.
    const auto* meshes = frame.meshes.data();
    const auto* ui = frame.ui.data();
    const auto* text = frame.textPool.data();
    const auto* points = frame.linePoints.data();
    Fill(frame, 1);
    EXPECT_EQ(frame.meshes.data(), meshes);
    EXPECT_EQ(frame.ui.data(), ui);
    EXPECT_EQ(frame.textPool.data(), text);
    EXPECT_EQ(frame.linePoints.data(), points);
}

TEST(RenderFrame, TextsAndUiKeepTheirOrderAndStrings) {
    RenderFrame frame;
    frame.AddUiText("first", glm::vec2(10, 10), 20, glm::vec4(1));
    frame.AddUiRect({0, 0, 1280, 720}, glm::vec4(1, 1, 1, 0.3f));  // a flash over everything
    // The two escaped bytes are one accented letter in UTF-8, so the string takes five bytes for
    // four characters and its range must count bytes.
    frame.AddUiText("caf\xC3\xA9", PixelRect{0, 0, 10, 10}, 20, glm::vec4(1), TextAlign::Right,
                    VerticalAlign::Bottom, true);
    ASSERT_EQ(frame.ui.size(), 3u);
    EXPECT_EQ(frame.ui[0].kind, UiKind::Text);
    EXPECT_EQ(frame.ui[1].kind, UiKind::Rect);
    EXPECT_EQ(frame.Text(frame.ui[0].text), "first");
    EXPECT_EQ(frame.Text(frame.ui[2].text), "caf\xC3\xA9");
    EXPECT_TRUE(frame.ui[2].wrap);
    // A position is a rectangle of no size.
    EXPECT_EQ(frame.ui[0].rect.width, 0.0f);
    // The first range starts beyond the pool and the second starts inside it but runs past the
    // end. Both give empty text, not a shortened piece.
    EXPECT_EQ(frame.Text(TextRange{100, 4}), "");
    EXPECT_EQ(frame.Text(TextRange{2, 100}), "");
}

TEST(WorldToScreen, FollowsTheCameraWithYDown) {
    RenderCamera camera;
    camera.position = {0, 2, 10};
    camera.view = glm::lookAt(camera.position, glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));
    camera.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
    const glm::ivec2 size(1280, 720);
    const glm::vec3 centre = WorldToScreen(camera, {0, 2, 0}, size);
    // The camera looks straight at this point, so it lands in the middle of 1280x720, and z holds
    // its distance of 10 in front of the camera.
    EXPECT_NEAR(centre.x, 640.0f, 1e-3f);
    EXPECT_NEAR(centre.y, 360.0f, 1e-3f);
    EXPECT_NEAR(centre.z, 10.0f, 1e-4f);
    const glm::vec3 upRight = WorldToScreen(camera, {1, 3, 0}, size);
    EXPECT_GT(upRight.x, 640.0f);
    EXPECT_LT(upRight.y, 360.0f);  // higher in the world is nearer the top of the screen
    // tan(30 deg) * 10 m is the top edge of the view at that distance.
    const glm::vec3 top =
        WorldToScreen(camera, {0, 2 + 10 * std::tan(glm::radians(30.0f)), 0}, size);
    EXPECT_NEAR(top.y, 0.0f, 1e-2f);
    // The camera stands at z = 10 and looks towards -z, so a point at z = 20 is behind it. The
    // sign of z tells the two sides apart.
    EXPECT_LT(WorldToScreen(camera, {0, 2, 20}, size).z, 0.0f);  // behind the camera
}

}  // namespace
}  // namespace em
