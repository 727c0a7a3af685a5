#include "platform/ui/ui_renderer.h"

#include <gtest/gtest.h>

#include "platform/render/font.h"
#include "platform/render/image_library.h"
#include "platform/render/render_frame.h"
#include "ui_test_support.h"

namespace em {
namespace {

using test::At;
using test::Layout;
using test::MakeCanvas;
using test::MakeImage;
using test::MakeRect;

void ExpectPixelRect(const PixelRect& got, const PixelRect& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.width, want.width, 1e-3f);
    EXPECT_NEAR(got.height, want.height, 1e-3f);
}

// Colour of each item, in list order, keyed by its red channel so a test can name items.
std::vector<float> Reds(const RenderFrame& frame) {
    std::vector<float> out;
    for (const UiDraw& d : frame.ui)
        out.push_back(d.color.r);
    return out;
}

TEST(UiRenderer, CanvasesInSortingOrderThenTreeOrder) {
    Engine engine;
    // Canvases need not be top-level objects; these share a parent so they can be reordered.
    Transform& screens = GameObject::Create("Screens")->GetTransform();
    Canvas* top = MakeCanvas("Top", 3, &screens);
    Canvas* first = MakeCanvas("First", 0, &screens);
    Canvas* second = MakeCanvas("Second", 0, &screens);
    Canvas* bottom = MakeCanvas("Bottom", -1, &screens);
    // Red channels name the items: 0.1 .. 0.6 in the order they must be drawn.
    MakeImage("B", bottom->GetTransform(), At({0, 0}, {10, 10}))->color = {0.1f, 0, 0, 1};
    Image* parent = MakeImage("P", first->GetTransform(), At({0, 0}, {10, 10}));
    parent->color = {0.2f, 0, 0, 1};
    MakeImage("C1", parent->GetTransform(), At({0, 0}, {10, 10}))->color = {0.3f, 0, 0, 1};
    MakeImage("C2", first->GetTransform(), At({0, 0}, {10, 10}))->color = {0.4f, 0, 0, 1};
    MakeImage("S", second->GetTransform(), At({0, 0}, {10, 10}))->color = {0.5f, 0, 0, 1};
    MakeImage("T", top->GetTransform(), At({0, 0}, {10, 10}))->color = {0.6f, 0, 0, 1};
    // Not drawn: a disabled canvas, an inactive object, a disabled image.
    Canvas* off = MakeCanvas("Off", 10);
    MakeImage("X", off->GetTransform(), At({0, 0}, {10, 10}));
    off->SetEnabled(false);
    MakeImage("Y", first->GetTransform(), At({0, 0}, {10, 10}))->GetGameObject().SetActive(false);
    MakeImage("Z", first->GetTransform(), At({0, 0}, {10, 10}))->SetEnabled(false);

    RenderFrame frame;
    AppendUi(frame, {1000, 500});
    const std::vector<float> want = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    EXPECT_EQ(Reds(frame), want);

    // Moving Second ahead of First in the tree swaps them; the sorting orders stay.
    second->GetTransform().SetSiblingIndex(0);
    frame.Clear();
    AppendUi(frame, {1000, 500});
    EXPECT_EQ(Reds(frame), (std::vector<float>{0.1f, 0.5f, 0.2f, 0.3f, 0.4f, 0.6f}));
}

TEST(UiRenderer, RectanglesFlipToATopLeftOriginAndScaleWithTheCanvas) {
    Engine engine;
    Canvas* canvas = MakeCanvas("Canvas");
    // 100x50 at 10 px from the left and 20 px from the bottom of a 1000x500 screen.
    MakeImage("A", canvas->GetTransform(), At({10, 20}, {100, 50}));
    RenderFrame frame;
    AppendUi(frame, {1000, 500});
    ASSERT_EQ(frame.ui.size(), 1u);
    EXPECT_EQ(frame.ui[0].kind, UiKind::Rect);
    ExpectPixelRect(frame.ui[0].rect, {10, 430, 100, 50});

    canvas->scaleFactor = 2.0f;
    frame.Clear();
    AppendUi(frame, {1000, 500});
    ExpectPixelRect(frame.ui[0].rect, {20, 360, 200, 100});
}

TEST(UiRenderer, GroupAlphaMultipliesDownTheTreeAndInvisibleItemsAreLeftOut) {
    Engine engine;
    Canvas* canvas = MakeCanvas("Canvas");
    Image* outer = MakeImage("Outer", canvas->GetTransform(), At({0, 0}, {10, 10}));
    outer->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    Image* inner = MakeImage("Inner", outer->GetTransform(), At({0, 0}, {10, 10}));
    inner->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0.5f;
    inner->color.a = 0.8f;
    Image* fresh = MakeImage("Fresh", inner->GetTransform(), At({0, 0}, {10, 10}));
    fresh->GetGameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
    MakeImage("Clear", canvas->GetTransform(), At({0, 0}, {10, 10}))->color.a = 0.0f;
    Image* hidden = MakeImage("Hidden", canvas->GetTransform(), At({0, 0}, {10, 10}));
    hidden->GetGameObject().AddComponent<CanvasGroup>()->alpha = 0.0f;

    RenderFrame frame;
    AppendUi(frame, {1000, 500});
    ASSERT_EQ(frame.ui.size(), 3u);
    EXPECT_FLOAT_EQ(frame.ui[0].color.a, 0.5f);
    EXPECT_FLOAT_EQ(frame.ui[1].color.a, 0.2f);  // 0.5 * 0.5 * 0.8
    EXPECT_FLOAT_EQ(frame.ui[2].color.a, 1.0f);
}

TEST(UiRenderer, TextsAndImagesKeepTheirSettings) {
    Engine engine;
    Canvas* canvas = MakeCanvas("Canvas");
    canvas->scaleFactor = 0.5f;
    auto* label = MakeRect("Label", canvas->GetTransform(), At({100, 100}, {400, 100}))
                      ->GetGameObject()
                      .AddComponent<Text>();
    label->text = "Score 12";
    label->fontSize = 48;
    label->color = {1, 1, 0, 1};
    label->alignment = TextAlign::Right;
    label->verticalAlignment = VerticalAlign::Middle;
    label->wrap = false;
    // A bar filled 25 % from the right, showing the right quarter of its picture's strip.
    Image* bar = MakeImage("Bar", canvas->GetTransform(), At({0, 0}, {400, 40}));
    bar->image = ImageId{7};
    bar->uvRect = {0, 0.5f, 1, 1};
    bar->imageType = ImageType::Filled;
    bar->fillOrigin = 1;
    bar->fillAmount = 0.25f;
    Image* column = MakeImage("Column", canvas->GetTransform(), At({0, 0}, {40, 400}));
    column->imageType = ImageType::Filled;
    column->fillMethod = FillMethod::Vertical;
    column->fillAmount = 0.5f;
    Image* empty = MakeImage("Empty", canvas->GetTransform(), At({0, 0}, {40, 400}));
    empty->imageType = ImageType::Filled;
    empty->fillAmount = 0.0f;
    MakeRect("Blank", canvas->GetTransform(), At({0, 0}, {10, 10}))
        ->GetGameObject()
        .AddComponent<Text>();  // no string: nothing drawn

    RenderFrame frame;
    AppendUi(frame, {1000, 500});
    ASSERT_EQ(frame.ui.size(), 3u);
    const UiDraw& t = frame.ui[0];
    EXPECT_EQ(t.kind, UiKind::Text);
    EXPECT_EQ(frame.Text(t.text), "Score 12");
    EXPECT_FLOAT_EQ(t.pixelSize, 24.0f);  // 48 canvas units at half a pixel each
    ExpectPixelRect(t.rect, {50, 400, 200, 50});
    EXPECT_EQ(t.align, TextAlign::Right);
    EXPECT_EQ(t.verticalAlign, VerticalAlign::Middle);
    EXPECT_FALSE(t.wrap);
    EXPECT_EQ(t.color, glm::vec4(1, 1, 0, 1));

    const UiDraw& b = frame.ui[1];
    EXPECT_EQ(b.image, ImageId{7});
    ExpectPixelRect(b.rect, {150, 480, 50, 20});
    EXPECT_EQ(b.uvRect, glm::vec4(0.75f, 0.5f, 1, 1));
    // Filled from the bottom: the lower half of the rectangle shows the lower half of the
    // picture (v runs down the picture).
    const UiDraw& c = frame.ui[2];
    ExpectPixelRect(c.rect, {0, 400, 20, 100});
    EXPECT_EQ(c.uvRect, glm::vec4(0, 0.5f, 1, 1));

    // Measured in canvas units, whatever the canvas scale.
    const glm::vec2 oneLine = label->PreferredSize();
    EXPECT_GT(oneLine.x, 48.0f * 3);
    EXPECT_NEAR(oneLine.y, UiFont().LineHeight(48), 1e-3f);
    label->wrap = true;
    EXPECT_NEAR(label->PreferredSize(oneLine.x * 0.8f).y, oneLine.y * 2, 1e-3f);
    label->wrap = false;
    EXPECT_EQ(label->PreferredSize(oneLine.x * 0.8f), oneLine);
}

// A nine-sliced picture of 100x60 pixels with a border of 20 left, 10 bottom, 30 right and 15
// top, in a library of its own.
class SlicedImage : public ::testing::Test {
  protected:
    void SetUp() override {
        Picture p;
        p.width = 100;
        p.height = 60;
        p.rgba.assign(100 * 60 * 4, 255);
        library_.Add("panel", std::move(p));
        previous_ = ImageLibrary::Current();
        ImageLibrary::SetCurrent(&library_);
    }
    void TearDown() override { ImageLibrary::SetCurrent(previous_); }

    // One sliced image on a canvas of `scale` pixels per unit, drawn on a 1000x500 screen.
    std::vector<UiDraw> Draw(float scale, glm::vec2 size, float borderScale = 1.0f,
                             const std::string& sprite = "panel",
                             glm::vec4 border = {20, 10, 30, 15}) {
        Canvas* canvas = MakeCanvas("Canvas");
        canvas->scaleFactor = scale;
        Image* image = MakeImage("Panel", canvas->GetTransform(), At({0, 0}, size));
        image->sprite = sprite;
        image->imageType = ImageType::Sliced;
        image->border = border;
        image->borderScale = borderScale;
        RenderFrame frame;
        AppendUi(frame, {1000, 500});
        canvas->GetGameObject().SetActive(false);  // out of the way of the next case
        return frame.ui;
    }

    Engine engine_;
    ImageLibrary library_;
    ImageLibrary* previous_ = nullptr;
};

TEST_F(SlicedImage, CornersKeepTheirSizeAndTheMiddleStretches) {
    // 400x200 units at half a pixel per unit with the border drawn twice as large: the border
    // is as many screen pixels as picture pixels, whatever the rectangle's size.
    const std::vector<UiDraw> ui = Draw(0.5f, {400, 200}, 2.0f);
    ASSERT_EQ(ui.size(), 9u);
    // Bottom row first (screen y up), left to right; the draw list's y runs down from 500.
    ExpectPixelRect(ui[0].rect, {0, 490, 20, 10});    // lower-left corner
    ExpectPixelRect(ui[1].rect, {20, 490, 150, 10});  // bottom edge, stretched across
    ExpectPixelRect(ui[2].rect, {170, 490, 30, 10});  // lower-right corner
    ExpectPixelRect(ui[4].rect, {20, 415, 150, 75});  // the middle
    ExpectPixelRect(ui[6].rect, {0, 400, 20, 15});    // upper-left corner
    ExpectPixelRect(ui[8].rect, {170, 400, 30, 15});  // upper-right corner
    // Each piece shows its part of the picture; v runs down the picture.
    EXPECT_EQ(ui[0].uvRect, glm::vec4(0, 50.0f / 60, 0.2f, 1));
    EXPECT_EQ(ui[4].uvRect, glm::vec4(0.2f, 15.0f / 60, 0.7f, 50.0f / 60));
    EXPECT_EQ(ui[8].uvRect, glm::vec4(0.7f, 0, 1, 15.0f / 60));
    for (const UiDraw& d : ui)
        EXPECT_EQ(d.kind, UiKind::Rect);
}

TEST_F(SlicedImage, ARectangleSmallerThanItsBorderShrinksTheBorderAlike) {
    struct Case {
        const char* what;
        glm::vec2 size;
        size_t pieces;
        float left, bottom;  // screen pixels of the lower-left corner
    };
    const Case cases[] = {
        // Narrower than left + right (50): both shrink to 40 : 60 of the width, no middle column.
        {"narrow", {25, 200}, 6, 10, 10},
        // Lower than bottom + top (25): both shrink alike, no middle row.
        {"low", {400, 10}, 6, 20, 4},
        // Exactly the border: four corners, nothing stretched.
        {"exact", {50, 25}, 4, 20, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<UiDraw> ui = Draw(1.0f, c.size);
        ASSERT_EQ(ui.size(), c.pieces);
        ExpectPixelRect(ui[0].rect, {0, 500 - c.bottom, c.left, c.bottom});
        float area = 0.0f;
        for (const UiDraw& d : ui) {
            EXPECT_GT(d.rect.width, 0.0f);
            EXPECT_GT(d.rect.height, 0.0f);
            area += d.rect.width * d.rect.height;
        }
        EXPECT_NEAR(area, c.size.x * c.size.y, 1e-2f);  // the pieces tile the rectangle
    }
}

TEST_F(SlicedImage, ABorderWiderThanThePictureStaysInsideIt) {
    // 80 + 80 of a 100-pixel-wide picture: the border is cut to half each, so no piece shows
    // a part of the picture twice or past its edge.
    const std::vector<UiDraw> ui = Draw(1.0f, {400, 200}, 1.0f, "panel", {80, 0, 80, 0});
    ASSERT_EQ(ui.size(), 3u);
    EXPECT_EQ(ui[0].uvRect, glm::vec4(0, 0, 0.5f, 1));
    EXPECT_EQ(ui[1].uvRect, glm::vec4(0.5f, 0, 0.5f, 1));
    EXPECT_EQ(ui[2].uvRect, glm::vec4(0.5f, 0, 1, 1));
    ExpectPixelRect(ui[0].rect, {0, 300, 50, 200});
    ExpectPixelRect(ui[2].rect, {350, 300, 50, 200});
}

TEST_F(SlicedImage, WithoutAKnownPictureItIsDrawnWhole) {
    // An unknown name (logged once) has no size to slice by: one plain rectangle, as Simple.
    const std::vector<UiDraw> ui = Draw(1.0f, {400, 200}, 1.0f, "no_such_picture");
    ASSERT_EQ(ui.size(), 1u);
    ExpectPixelRect(ui[0].rect, {0, 300, 400, 200});
    EXPECT_EQ(ui[0].uvRect, glm::vec4(0, 0, 1, 1));
}

}  // namespace
}  // namespace em
