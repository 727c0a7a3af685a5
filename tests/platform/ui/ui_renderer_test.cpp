#include "platform/ui/ui_renderer.h"

#include <gtest/gtest.h>

#include "platform/render/font.h"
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

}  // namespace
}  // namespace em
