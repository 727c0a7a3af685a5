/*
 * Checks how a line gets its colours, its widths and its points. The gradient and colour tests
 * call the value types directly, while the drawing test adds a line component to an object and has
 * SceneRenderer build a RenderFrame, whose shared arrays are then read through the offsets in
 * LineDraw. The trail test moves an object and runs engine frames, because the trail picks up
 * positions as frames run. The Engine is created before the objects in both tests that use one.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/renderers.h"
#include "platform/render/scene_renderer.h"

namespace em {
namespace {

const Color kRed{1, 0, 0, 1}, kGreen{0, 1, 0, 1}, kBlue{0, 0, 1, 1};

void ExpectColor(const Color& got, const Color& want) {
    EXPECT_NEAR(got.r, want.r, 1e-5f);
    EXPECT_NEAR(got.g, want.g, 1e-5f);
    EXPECT_NEAR(got.b, want.b, 1e-5f);
    EXPECT_NEAR(got.a, want.a, 1e-5f);
}

TEST(Gradient, BlendsBetweenKeysGivenInAnyOrderAndHoldsPastTheEnds) {
    // The keys are listed out of order on purpose. At t = 0.375, halfway from red at 0.25 to green
    // at 0.5, the blend is (0.5, 0.5, 0); at 0.75, halfway from 0.5 to 1, it is half green and
    // half blue.
    const Gradient g{{{1.0f, kBlue}, {0.25f, kRed}, {0.5f, kGreen}}};
    const struct {
        float t;
        Color want;
    } cases[] = {{0.0f, kRed},
                 {0.25f, kRed},
                 {0.375f, {0.5f, 0.5f, 0, 1}},
                 {0.5f, kGreen},
                 {0.75f, {0, 0.5f, 0.5f, 1}},
                 {1.0f, kBlue},
                 {2.0f, kBlue}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        ExpectColor(g.Evaluate(c.t), c.want);
    }
    // A gradient without keys must still give a colour, the default one, rather than read a
    // missing key.
    ExpectColor(Gradient{}.Evaluate(0.3f), Color{});
}

TEST(LineColors, StartAndEndColoursMoveTheGradientsEnds) {
    LineRenderer line;
    line.SetColorGradient(Gradient{{{0.0f, kRed}, {0.5f, kGreen}, {1.0f, kBlue}}});
    ExpectColor(line.startColor, kRed);
    ExpectColor(line.endColor, kBlue);
    ExpectColor(line.ColorAt(0.5f), kGreen);
    // Fading the ends (what a colour tween of the start and end does) fades the whole line.
    line.startColor = {1, 0, 0, 0};
    line.endColor = {0, 0, 1, 0};
    EXPECT_NEAR(line.ColorAt(0.0f).a, 0.0f, 1e-6f);
    // The middle key still has alpha 1 in the gradient, so 0 here shows that the end alphas act on
    // the inner keys too, while the next check shows that its green is left as it was.
    EXPECT_NEAR(line.ColorAt(0.5f).a, 0.0f, 1e-6f);
    EXPECT_NEAR(line.ColorAt(0.5f).g, 1.0f, 1e-6f);
}

TEST(LineDraws, KeysInsideASegmentGetTheirOwnPointWithTheirColourAndWidth) {
    Engine engine;
    NullRenderBackend backend;
    SceneRenderer renderer(backend);
    auto* line = GameObject::Create("Line")->AddComponent<LineRenderer>();
    line->points = {{0, 0, 0}, {4, 0, 0}};
    line->width = 0.5f;
    line->SetColorGradient(Gradient{{{0.0f, kRed}, {0.25f, kGreen}, {1.0f, kBlue}}});
    line->widthCurve = AnimationCurve({{0.0f, 1.0f, 0, 0}, {0.5f, 2.0f, 0, 0}, {1.0f, 0.0f, 0, 0}});
    RenderFrame frame;
    renderer.Build(frame, {640, 360});
    ASSERT_EQ(frame.lines.size(), 1u);
    const LineDraw& draw = frame.lines[0];
    ASSERT_EQ(draw.pointCount, 4u);  // the two ends, the gradient key and the width key
    ASSERT_NE(draw.firstStyle, LineDraw::kNoLineStyle);
    // A key's place is its fraction of the length: 0.25 * 4 = 1 for the gradient key and 0.5 * 4 =
    // 2 for the width key.
    const std::vector<float> xs = {0, 1, 2, 4};
    // Expected widths are the curve value times the line's width of 0.5, so the middle key gives 2
    // * 0.5 = 1.
    const std::vector<float> widths = {0.5f, -1.0f, 1.0f, 0.0f};  // -1: between keys
    for (uint32_t i = 0; i < draw.pointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(frame.linePoints[draw.firstPoint + i].x, xs[i], 1e-5f);
        if (widths[i] >= 0) {
            EXPECT_NEAR(frame.lineWidths[draw.firstStyle + i], widths[i], 1e-5f);
        }
    }
    EXPECT_EQ(frame.lineColors[draw.firstStyle + 1], glm::vec4(0, 1, 0, 1));

    // A plain line keeps the cheap two-colour form.
    line->colorGradient = {};
    line->widthCurve = {};
    renderer.Build(frame, {640, 360});
    EXPECT_EQ(frame.lines[0].pointCount, 2u);
    EXPECT_EQ(frame.lines[0].firstStyle, LineDraw::kNoLineStyle);
}

TEST(LineTrail, KeepsTheLastPointsOfItsObjectWhileEmitting) {
    Engine engine;
    GameObject* head = GameObject::Create("Head");
    auto* line = head->AddComponent<LineRenderer>();
    auto* trail = head->AddComponent<LineTrail>();
    trail->maxPoints = 4;
    trail->minDistance = 0.5f;
    const auto step = [&](float x) {
        head->GetTransform().SetPosition({x, 0, 0});
        engine.RunFrame(1.0 / 60.0);
    };
    for (float x : {0.0f, 0.1f, 0.2f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f})
        step(x);
    // 0.1 and 0.2 are too close to 0 to count; of 0, 1, 2, 3, 4, 5 the last four stay.
    ASSERT_EQ(line->points.size(), 4u);
    EXPECT_EQ(line->points.front().x, 2.0f);
    EXPECT_EQ(line->points.back().x, 5.0f);

    // The jump to 9 is far more than minDistance, so only the emitting flag can keep it out of the
    // line.
    trail->emitting = false;
    step(9.0f);
    EXPECT_EQ(line->points.back().x, 5.0f);
    trail->Clear();
    EXPECT_EQ(trail->PointCount(), 0);
}

}  // namespace
}  // namespace em
