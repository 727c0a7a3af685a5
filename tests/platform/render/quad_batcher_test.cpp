#include "platform/render/quad_batcher.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace em {
namespace {

class QuadBatcherTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        font_ = new Font(Font::Load(Font::kDefaultPath, Font::Bake::MetricsAndAtlas));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    void SetUp() override {
        if (!font_->HasAtlas()) GTEST_SKIP() << "the game's font is not installed";
        frame.camera.position = {0, 0, 10};
        frame.camera.view = glm::lookAt(frame.camera.position, glm::vec3(0), glm::vec3(0, 1, 0));
        frame.camera.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
    }
    const Font& font() const { return *font_; }

    glm::vec3 QuadCentre(size_t quad) const {
        const auto& v = batcher.Vertices();
        return (v[6 * quad].position + v[6 * quad + 1].position + v[6 * quad + 2].position +
                v[6 * quad + 5].position) /
               4.0f;
    }

    static Font* font_;
    RenderFrame frame;
    QuadBatcher batcher;
};

Font* QuadBatcherTest::font_ = nullptr;

TEST_F(QuadBatcherTest, UiKeepsListOrderAndBatchesAcrossRectsAndText) {
    const ImageId icon{7};
    frame.AddUiRect({0, 0, 200, 50}, glm::vec4(0, 0, 0, 0.5f));
    frame.AddUiText("Gems", PixelRect{0, 0, 200, 50}, 24, glm::vec4(1), TextAlign::Center,
                    VerticalAlign::Middle);
    frame.AddUiRect({210, 0, 50, 50}, glm::vec4(1), icon);
    frame.AddUiText("12", glm::vec2(270, 10), 24, glm::vec4(1));
    frame.AddUiRect({0, 0, 0, 50}, glm::vec4(1));  // empty: nothing drawn
    batcher.AddUiItems(frame, font());
    // Plain rectangles use the atlas's solid block, so only the icon breaks the run.
    const auto& batches = batcher.Batches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(batches[0].image, kFontAtlasImage);
    EXPECT_EQ(batches[0].vertexCount, 6u * (1 + 4));  // panel + "Gems"
    EXPECT_EQ(batches[1].image, icon);
    EXPECT_EQ(batches[1].vertexCount, 6u);
    EXPECT_EQ(batches[2].image, kFontAtlasImage);
    EXPECT_EQ(batches[2].vertexCount, 6u * 2);
    EXPECT_EQ(batcher.QuadCount(), 8);
    // The first quad is the panel, exactly where it was asked for.
    const auto& v = batcher.Vertices();
    EXPECT_EQ(v[0].position, glm::vec3(0, 0, 0));
    EXPECT_EQ(v[2].position, glm::vec3(200, 50, 0));
    EXPECT_EQ(v[0].rgba, PackColor(glm::vec4(0, 0, 0, 0.5f)));
}

TEST_F(QuadBatcherTest, UiTextIsPlacedInsideItsRectangle) {
    const PixelRect box{100, 100, 300, 80};
    struct Case {
        TextAlign align;
        VerticalAlign vertical;
    };
    for (const Case& c :
         {Case{TextAlign::Left, VerticalAlign::Top}, Case{TextAlign::Center, VerticalAlign::Middle},
          Case{TextAlign::Right, VerticalAlign::Bottom}}) {
        frame.Clear();
        batcher.Clear();
        frame.AddUiText("PLAY", box, 40, glm::vec4(1), c.align, c.vertical);
        batcher.AddUiItems(frame, font());
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const QuadVertex& v : batcher.Vertices()) {
            lo = glm::min(lo, glm::vec2(v.position));
            hi = glm::max(hi, glm::vec2(v.position));
        }
        const float gapLeft = lo.x - box.x, gapRight = box.x + box.width - hi.x;
        const float gapTop = lo.y - box.y, gapBottom = box.y + box.height - hi.y;
        // Ink may overhang the advance box by a pixel (the Y of PLAY does); side bearings make
        // the ink a few pixels off-centre.
        EXPECT_GE(gapLeft, -1.0f);
        EXPECT_GE(gapRight, -1.0f);
        EXPECT_GE(gapTop, 0.0f);
        EXPECT_GE(gapBottom, 0.0f);
        if (c.align == TextAlign::Left) {
            EXPECT_LT(gapLeft, 6.0f);
        } else if (c.align == TextAlign::Center) {
            EXPECT_NEAR(gapLeft, gapRight, 6.0f);
        } else {
            EXPECT_LT(gapRight, 6.0f);
        }
        if (c.vertical == VerticalAlign::Middle) {
            EXPECT_NEAR(gapTop, gapBottom, 12.0f);
        } else if (c.vertical == VerticalAlign::Bottom) {
            EXPECT_LT(gapBottom, gapTop);
        }
    }
}

TEST_F(QuadBatcherTest, SpritesAndParticlesGoFarToNear) {
    for (float z : {5.0f, -20.0f, 0.0f}) {
        SpriteDraw s;
        s.position = {0, 0, z};
        frame.sprites.push_back(s);
        frame.particles.push_back({{1, 0, z}, 0.2f, glm::vec4(1), {}});
    }
    batcher.AddWorldItems(frame, font(), {1280, 720});
    ASSERT_EQ(batcher.QuadCount(), 6);
    const float expected[] = {-20.0f, 0.0f, 5.0f, -20.0f, 0.0f, 5.0f};
    for (size_t q = 0; q < 6; ++q)
        EXPECT_NEAR(QuadCentre(q).z, expected[q], 1e-4f) << q;
    // Particles without an image are round dots from the atlas, not solid squares.
    EXPECT_EQ(batcher.Vertices()[6 * 3].uv.x, font().Atlas().dotUvRect.x);
}

TEST_F(QuadBatcherTest, SpritesFaceTheCameraOrLieInTheirOwnPlane) {
    SpriteDraw facing;
    facing.size = {2, 1};
    SpriteDraw floor = facing;
    floor.faceCamera = false;
    floor.right = {1, 0, 0};
    floor.up = {0, 0, -1};  // lying flat on the ground
    frame.sprites = {facing, floor};
    frame.camera.position = {0, 5, 10};
    frame.camera.view = glm::lookAt(frame.camera.position, glm::vec3(0), glm::vec3(0, 1, 0));
    batcher.AddWorldItems(frame, font(), {1280, 720});
    const auto& v = batcher.Vertices();
    const glm::vec3 toCamera = glm::normalize(frame.camera.position);
    const glm::vec3 facingNormal =
        glm::cross(v[1].position - v[0].position, v[2].position - v[0].position);
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(facingNormal), toCamera)), 1.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(v[0].position, v[1].position), 2.0f, 1e-4f);
    for (size_t i = 6; i < 12; ++i)
        EXPECT_NEAR(v[i].position.y, 0.0f, 1e-5f);
}

TEST_F(QuadBatcherTest, LinesAreStripsFacingTheCamera) {
    const std::array<glm::vec3, 3> points = {glm::vec3(-2, 0, 0), glm::vec3(0, 0, 0),
                                             glm::vec3(2, 0, 0)};
    frame.AddLine(points, 0.5f, {1, 0, 0, 1}, {0, 0, 1, 1});
    frame.AddLine(std::span(points).first(1), 0.5f, glm::vec4(1), glm::vec4(1));  // too short
    frame.lines.push_back({100, 5, 0.5f, glm::vec4(1), glm::vec4(1)});  // outside the pool
    batcher.AddWorldItems(frame, font(), {1280, 720});
    ASSERT_EQ(batcher.QuadCount(), 2);
    const auto& v = batcher.Vertices();
    // Seen from +z, the strip spreads along y by the line's width.
    EXPECT_NEAR(glm::distance(v[0].position, v[1].position), 0.5f, 1e-4f);
    EXPECT_NEAR(std::abs(v[0].position.y - v[1].position.y), 0.5f, 1e-4f);
    EXPECT_EQ(v[0].rgba, PackColor({1, 0, 0, 1}));
    EXPECT_EQ(v[6 + 2].rgba, PackColor({0, 0, 1, 1}));    // the far end of the second segment
    EXPECT_EQ(v[2].rgba, PackColor({0.5f, 0, 0.5f, 1}));  // halfway along
}

TEST_F(QuadBatcherTest, LabelsCentreOnTheirAnchorAndSkipWhatIsBehind) {
    frame.AddWorldText("+20", {0, 1, 0}, 0.8f, glm::vec4(1));
    frame.AddWorldText("hidden", {0, 0, 20}, 0.8f, glm::vec4(1));  // behind the camera
    batcher.AddWorldItems(frame, font(), {1280, 720});
    ASSERT_EQ(batcher.QuadCount(), 3);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const QuadVertex& v : batcher.Vertices()) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
    }
    EXPECT_NEAR((lo.x + hi.x) / 2, 0.0f, 0.05f);
    EXPECT_NEAR((lo.y + hi.y) / 2, 1.0f, 0.15f);
    EXPECT_NEAR(lo.z, 0.0f, 1e-4f);  // in the plane facing the camera
    EXPECT_NEAR(hi.z, 0.0f, 1e-4f);
    EXPECT_GT(hi.y - lo.y, 0.4f);  // digits are most of an em tall
    EXPECT_LT(hi.y - lo.y, 0.8f);
}

TEST_F(QuadBatcherTest, ALabelWithAScreenLimitStopsGrowingAsTheCameraComesClose) {
    // The camera is at z = 10 looking at the origin, 720 pixels high with a 60 degree view:
    // 0.8 m is about 50 px at 10 m and 250 px at 2 m. A limit of 0.1 (72 px) leaves the far
    // label alone and shrinks the near one to the limit; without a limit both keep 0.8 m.
    struct Case {
        const char* what;
        float z, limit, heightScale;  // drawn height against the unlimited label's
    };
    const Case cases[] = {
        {"far, under the limit", 0, 0.1f, 1.0f},
        {"near, no limit", 8, 0.0f, 1.0f},
        {"near, limited", 8, 0.1f, 72.0f / (0.8f * 623.5f / 2.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto height = [&](float limit) {
            frame.Clear();
            batcher.Clear();
            frame.AddWorldText("22", {0, 0, c.z}, 0.8f, glm::vec4(1));
            frame.worldTexts.back().maxScreenHeight = limit;
            batcher.AddWorldItems(frame, font(), {1280, 720});
            float lo = 1e9f, hi = -1e9f;
            for (const QuadVertex& v : batcher.Vertices()) {
                lo = std::min(lo, v.position.y);
                hi = std::max(hi, v.position.y);
            }
            return hi - lo;
        };
        EXPECT_NEAR(height(c.limit) / height(0.0f), c.heightScale, 0.01f);
    }
}

TEST_F(QuadBatcherTest, ALabelKeptOnScreenMovesInsideItsEdges) {
    // 1280x720 with a 60 degree view from z = 10: at 10 m the screen is about 20.5 m wide,
    // 11.5 m high. Screen x of each glyph corner, projected as the GPU would.
    const auto screenXs = [&](glm::vec3 at, bool keep, float& lo, float& hi) {
        frame.Clear();
        batcher.Clear();
        frame.AddWorldText("22", at, 0.8f, glm::vec4(1));
        frame.worldTexts.back().keepOnScreen = keep;
        batcher.AddWorldItems(frame, font(), {1280, 720});
        lo = 1e9f;
        hi = -1e9f;
        for (const QuadVertex& v : batcher.Vertices()) {
            const glm::vec4 clip =
                frame.camera.projection * frame.camera.view * glm::vec4(v.position, 1.0f);
            const float x = (clip.x / clip.w * 0.5f + 0.5f) * 1280.0f;
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    };
    struct Case {
        const char* what;
        glm::vec3 at;
        bool keep;
        float minX, maxX;  // where the block must lie on screen
    };
    const float margin = 0.03f * 1280;
    const Case cases[] = {
        // Half off the left edge: moved right until its left side is at the margin.
        {"off the left edge, kept", {-10.2f, 0, 0}, true, margin - 0.5f, 1280},
        {"off the right edge, kept", {10.2f, 0, 0}, true, 0, 1280 - margin + 0.5f},
        // Without the switch it stays cut off.
        {"off the left edge, not kept", {-10.2f, 0, 0}, false, -1e9f, margin - 1},
        // Inside already: not moved.
        {"inside", {0, 0, 0}, true, 600, 680},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        float lo = 0, hi = 0;
        screenXs(c.at, c.keep, lo, hi);
        EXPECT_GE(lo, c.minX);
        EXPECT_LE(hi, c.maxX);
    }
    // Close to the camera (1 m) it is left where it is, so it goes by as the camera passes.
    float lo = 0, hi = 0;
    screenXs({-1.0f, 0, 9.0f}, true, lo, hi);
    EXPECT_LT(lo, 0.0f);
}

}  // namespace
}  // namespace em
