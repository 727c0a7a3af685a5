#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/ui/rect_transform_utility.h"
#include "ui_test_support.h"

namespace em {
namespace {

using test::At;
using test::Layout;
using test::MakeCanvas;
using test::MakeRect;

void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Layout: anchors, pivot, position and size on a 1000x500 screen at one unit per pixel
// ---------------------------------------------------------------------------------------------

struct LayoutCase {
    const char* what;
    Layout layout;
    Rect screen;  // expected, bottom-left origin
};

void PrintTo(const LayoutCase& c, std::ostream* os) {
    *os << c.what;
}

class RectLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(RectLayout, ScreenRectangleMatchesHandComputed) {
    Engine engine;
    engine.GetInput().screenSize = {1000, 500};
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* r = MakeRect("E", canvas->GetTransform(), GetParam().layout);
    ExpectRect(r->ScreenRect(), GetParam().screen);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(LayoutCase{"fixed size at the centre",
                                 {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}},
                                 {450, 225, 100, 50}},
                      LayoutCase{"stretched over the parent",
                                 {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}},
                                 {0, 0, 1000, 500}},
                      // sizeDelta shrinks a stretched element evenly around its pivot.
                      LayoutCase{"stretched with margins",
                                 {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}},
                                 {10, 20, 980, 460}},
                      LayoutCase{"pinned to the lower-left corner",
                                 {{0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}},
                                 {10, 20, 100, 50}},
                      LayoutCase{"pinned to the upper-right corner",
                                 {{1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}},
                                 {890, 440, 100, 50}},
                      LayoutCase{"a bar across the top",
                                 {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}},
                                 {0, 420, 1000, 80}},
                      // Anchors span (250..750, 0..250); size = (10, 0) + (500, 250); the reference
                      // point is the lower-left anchor because the pivot is (0, 0).
                      LayoutCase{"partial anchors, corner pivot",
                                 {{.25f, 0}, {.75f, .5f}, {0, 0}, {5, 5}, {10, 0}},
                                 {255, 5, 510, 250}},
                      // With a pivot at (1, 0) the reference point is the lower-right anchor.
                      LayoutCase{"partial anchors, right pivot",
                                 {{.25f, 0}, {.75f, .5f}, {1, 0}, {0, 0}, {0, 0}},
                                 {250, 0, 500, 250}},
                      LayoutCase{"shrunk past nothing is empty",
                                 {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-2000, 0}},
                                 {0, 0, 0, 0}}));

TEST(RectTransform, ChildrenLayOutInTheirParentAndFollowItsTransform) {
    Engine engine;
    engine.GetInput().screenSize = {1000, 500};
    Canvas* canvas = MakeCanvas("Canvas");
    // A 400x200 panel whose centre is 100 px right of the screen's centre: (400..800, 150..350).
    RectTransform* panel = MakeRect("Panel", canvas->GetTransform(),
                                    {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 0}, {400, 200}});
    // Stretched with a 10 px margin, and a 50x20 badge hanging from the panel's top-left.
    RectTransform* inner =
        MakeRect("Inner", panel->GetTransform(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -20}});
    RectTransform* badge =
        MakeRect("Badge", panel->GetTransform(), {{0, 1}, {0, 1}, {0, 1}, {0, 0}, {50, 20}});
    // An object without a RectTransform fills its parent.
    GameObject* plain = GameObject::Create("Plain", &panel->GetTransform());
    RectTransform* inPlain = MakeRect("InPlain", plain->GetTransform(), At({0, 0}, {10, 10}));

    ExpectRect(panel->ScreenRect(), {400, 150, 400, 200});
    ExpectRect(inner->ScreenRect(), {410, 160, 380, 180});
    ExpectRect(badge->ScreenRect(), {400, 330, 50, 20});
    ExpectRect(inPlain->ScreenRect(), {400, 150, 10, 10});
    EXPECT_EQ(inner->LocalRect(), (Rect{-190, -90, 380, 180}));

    // Scale 2 about the panel's pivot (600, 250) doubles it and everything in it; the local
    // position moves it in its parent's units.
    panel->GetTransform().SetLocalScale({2, 2, 1});
    ExpectRect(panel->ScreenRect(), {200, 50, 800, 400});
    ExpectRect(badge->ScreenRect(), {200, 410, 100, 40});
    panel->GetTransform().SetLocalScale({1, 1, 1});
    panel->GetTransform().SetLocalPosition({-100, 25, 0});
    ExpectRect(panel->ScreenRect(), {300, 175, 400, 200});
    EXPECT_EQ(panel->RootCanvas(), canvas);
}

TEST(RectTransform, OutsideACanvasThereIsNoScreenRectangle) {
    Engine engine;
    GameObject* loose = GameObject::Create("Loose");
    auto* r = loose->AddComponent<RectTransform>();
    EXPECT_EQ(r->ScreenRect(), Rect{});
    EXPECT_EQ(r->RootCanvas(), nullptr);
    glm::vec2 local{7, 7};
    EXPECT_FALSE(RectTransformUtility::ScreenPointToLocalPointInRectangle(*r, {1, 1}, local));
    EXPECT_EQ(local, glm::vec2(7, 7));
    EXPECT_FALSE(RectTransformUtility::RectangleContainsScreenPoint(*r, {0, 0}));
}

// ---------------------------------------------------------------------------------------------
// Canvas scale
// ---------------------------------------------------------------------------------------------

struct ScaleCase {
    const char* what;
    CanvasScaleMode mode;
    glm::vec2 reference;
    float match;
    glm::ivec2 screen;
    float factor;
    ScreenMatchMode matchMode = ScreenMatchMode::MatchWidthOrHeight;
};

void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.what;
}

class CanvasScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(CanvasScale, FactorFromReferenceResolution) {
    Engine engine;
    const ScaleCase& c = GetParam();
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->scaleMode = c.mode;
    canvas->scaleFactor = 2.0f;
    canvas->referenceResolution = c.reference;
    canvas->matchWidthOrHeight = c.match;
    canvas->screenMatchMode = c.matchMode;
    EXPECT_NEAR(canvas->ScaleFactor(c.screen), c.factor, 1e-4f);
    const glm::vec2 size = canvas->CanvasSize(c.screen);
    EXPECT_NEAR(size.x * c.factor, static_cast<float>(c.screen.x), 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScale,
    ::testing::Values(
        ScaleCase{"constant", CanvasScaleMode::ConstantPixelSize, {1080, 1920}, 1, {1280, 720}, 2},
        // Expand fits the whole portrait layout: on a landscape window by its height, on a
        // taller phone by its width (the blend ignores matchWidthOrHeight); Shrink covers.
        ScaleCase{"expand, landscape",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  0,
                  {1280, 720},
                  0.375f,
                  ScreenMatchMode::Expand},
        ScaleCase{"expand, tall phone",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  1,
                  {540, 1170},
                  0.5f,
                  ScreenMatchMode::Expand},
        ScaleCase{"shrink, landscape",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  0.5f,
                  {1280, 720},
                  1280.0f / 1080.0f,
                  ScreenMatchMode::Shrink},
        ScaleCase{"reference screen",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  .3f,
                  {1080, 1920},
                  1},
        ScaleCase{"match height",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  1,
                  {1280, 720},
                  0.375f},
        ScaleCase{"match width",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  0,
                  {1280, 720},
                  1280.0f / 1080.0f},
        // Halfway in log space is the geometric mean of the two ratios.
        ScaleCase{"halfway",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  .5f,
                  {1280, 720},
                  0.6666667f},
        ScaleCase{"match out of range is clamped",
                  CanvasScaleMode::ScaleWithScreenSize,
                  {1080, 1920},
                  7,
                  {1280, 720},
                  0.375f}));

TEST(CanvasScale, ScalesTheLayoutAndABrokenSettingWarnsOnce) {
    Engine engine;
    engine.GetInput().screenSize = {1280, 720};
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->scaleMode = CanvasScaleMode::ScaleWithScreenSize;  // 1080x1920, match height
    // A 200x100 element pinned 40 units from the lower-left corner, at 0.375 px per unit.
    RectTransform* r = MakeRect("E", canvas->GetTransform(), At({40, 40}, {200, 100}));
    ExpectRect(r->ScreenRect(), {15, 15, 75, 37.5f});

    LogCapture log;
    canvas->referenceResolution = {0, 1920};
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.0f);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "referenceResolution"));
}

// ---------------------------------------------------------------------------------------------
// Conversions
// ---------------------------------------------------------------------------------------------

TEST(RectTransformUtility, ConvertsBetweenScreenAndElementSpaces) {
    Engine engine;
    engine.GetInput().screenSize = {1000, 500};
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->scaleFactor = 2.0f;  // the canvas is 500x250 units
    RectTransform* panel =
        MakeRect("Panel", canvas->GetTransform(), {{0, 0}, {0, 0}, {0, 0}, {100, 50}, {100, 50}});
    // The panel covers screen (200..400, 100..200); its pivot is its lower-left corner.
    RectTransform* dot = MakeRect("Dot", panel->GetTransform(),
                                  {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10}});

    glm::vec2 local;
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*panel, {300, 150}, local));
    EXPECT_EQ(local, glm::vec2(50, 25));
    // The canvas's own space is centred on the screen.
    auto* canvasRect = canvas->GetGameObject().AddComponent<RectTransform>();
    ASSERT_TRUE(
        RectTransformUtility::ScreenPointToLocalPointInRectangle(*canvasRect, {500, 250}, local));
    EXPECT_EQ(local, glm::vec2(0, 0));

    // Half-open edges: the lower-left corner is inside, the upper-right one is not.
    const std::pair<glm::vec2, bool> points[] = {{{200, 100}, true},
                                                 {{399.9f, 199.9f}, true},
                                                 {{400, 150}, false},
                                                 {{300, 200}, false},
                                                 {{199.9f, 150}, false}};
    for (const auto& [p, inside] : points)
        EXPECT_EQ(RectTransformUtility::RectangleContainsScreenPoint(*panel, p), inside)
            << p.x << "," << p.y;

    // Anchored position for a screen point, and back.
    glm::vec2 anchored;
    ASSERT_TRUE(RectTransformUtility::ScreenPointToAnchoredPosition(*dot, {340, 170}, anchored));
    EXPECT_EQ(anchored, glm::vec2(20, 10));  // (70, 35) in the panel minus its centre (50, 25)
    dot->anchoredPosition = anchored;
    EXPECT_EQ(dot->PivotScreenPoint(), glm::vec2(340, 170));
    glm::vec2 screen;
    ASSERT_TRUE(RectTransformUtility::AnchoredPositionToScreenPoint(*dot, {-25, 0}, screen));
    EXPECT_EQ(screen, glm::vec2(250, 150));

    std::array<glm::vec3, 4> corners;
    panel->GetWorldCorners(corners);
    EXPECT_EQ(corners[0], glm::vec3(200, 100, 0));
    EXPECT_EQ(corners[1], glm::vec3(200, 200, 0));
    EXPECT_EQ(corners[2], glm::vec3(400, 200, 0));
    EXPECT_EQ(corners[3], glm::vec3(400, 100, 0));

    // Keeping the anchors, a size of 80 units wide in a 100-wide parent on 0.5 anchors span.
    dot->anchorMin = {0.25f, 0.5f};
    dot->anchorMax = {0.75f, 0.5f};
    dot->SetSizeWithCurrentAnchors({80, 10});
    EXPECT_EQ(dot->sizeDelta, glm::vec2(30, 10));
    EXPECT_EQ(dot->LocalRect().Size(), glm::vec2(80, 10));
}

}  // namespace
}  // namespace em
