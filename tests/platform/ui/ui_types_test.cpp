/*
 * Loads UI scenes from content files and checks that they arrive as working components. The first
 * test opens a menu scene, compares its fields with the expected values, then drives button and
 * joystick through queued finger events that the engine picks up when a frame runs. The second
 * loads a faulty content folder and checks that the load fails with the expected errors. Types
 * must be registered before content is loaded, and a scene is opened only from a database that
 * loaded without errors.
 */
#include "platform/ui/ui_types.h"

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "ui_test_support.h"

namespace em {
namespace {

// Built from the source directory, so the result does not depend on where the test is started.
std::filesystem::path Fixture(const char* name) {
    return std::filesystem::path(EM_SOURCE_DIR) / "tests/platform/ui" / name;
}

TEST(UiTypes, AMenuLoadsFromContentAndItsButtonIsWired) {
    RegisterUiTypes();
    RegisterUiTypes();  // a second call is harmless
    LoadResult content = ContentDatabase::Load(Fixture("content"));
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    Engine engine;
    test::FingerInput finger;
    engine.SetInputSource(&finger);
    // Set before the scene loads, because the rectangles and touch points below are pixels of this
    // 1000 x 500 screen.
    engine.GetInput().screenSize = {1000, 500};
    SceneManager scenes(*content.database);
    ASSERT_TRUE(scenes.LoadSceneNow("Menu"));
    Scene& scene = engine.ActiveScene();

    auto* canvas = scene.Find("Hud")->GetComponent<Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(canvas->sortingOrder, 2);
    EXPECT_EQ(canvas->scaleMode, CanvasScaleMode::ConstantPixelSize);
    EXPECT_EQ(canvas->referenceResolution, glm::vec2(720, 1280));
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 0.25f);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
    EXPECT_FLOAT_EQ(scene.Find("EventSystem")->GetComponent<EventSystem>()->dragThreshold, 6);

    // The button: 600x200 units centred 200 units above the bottom, at half a pixel per unit.
    auto* play = scene.Find("Hud/Play")->GetComponent<RectTransform>();
    // At scale 0.5 the width is 600 x 0.5 = 300, centred on x = 500, so the left edge is 350. The
    // lower edge sits at 200 x 0.5 = 100.
    EXPECT_EQ(play->ScreenRect(), (Rect{350, 100, 300, 100}));
    auto* image = play->GetGameObject().GetComponent<Image>();
    EXPECT_EQ(image->sprite, "button_blue");
    EXPECT_FLOAT_EQ(image->color.b, 1.0f);
    auto* label = scene.Find("Hud/Play/Label")->GetComponent<Text>();
    EXPECT_EQ(label->text, "PLAY");
    EXPECT_FLOAT_EQ(label->fontSize, 80);
    EXPECT_EQ(label->alignment, TextAlign::Center);
    EXPECT_EQ(label->verticalAlignment, VerticalAlign::Middle);
    EXPECT_FALSE(label->wrap);
    EXPECT_FALSE(label->raycastTarget);
    EXPECT_FLOAT_EQ(label->color.a, 0.9f);
    auto* bar = scene.Find("Hud/Progress")->GetComponent<Image>();
    EXPECT_EQ(bar->imageType, ImageType::Filled);
    EXPECT_EQ(bar->fillMethod, FillMethod::Vertical);
    EXPECT_EQ(bar->fillOrigin, 1);
    EXPECT_FLOAT_EQ(bar->fillAmount, 0.3f);
    EXPECT_EQ(bar->uvRect, glm::vec4(0, 0, 0.5f, 1));
    auto* stick = scene.Find("Hud/Stick")->GetComponent<JoystickBase>();
    EXPECT_EQ(stick->background.Get(), scene.Find("Hud/Stick/Ring")->GetComponent<RectTransform>());
    EXPECT_EQ(stick->handle.Get(),
              scene.Find("Hud/Stick/Ring/Knob")->GetComponent<RectTransform>());
    EXPECT_FLOAT_EQ(stick->handleRange, 0.8f);
    EXPECT_FLOAT_EQ(stick->deadZone, 0.1f);
    EXPECT_EQ(stick->axisOptions, AxisOptions::Horizontal);
    EXPECT_TRUE(stick->snapX);

    // A tap on the button runs the wired calls in order.
    auto* group = scene.Find("Hud")->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    // Press and release go in separate frames at the middle of the button. The label on top does
    // not take the touch, since its raycastTarget is off.
    finger.Down({500, 150});
    engine.RunFrame(test::kFrame);
    finger.Up({500, 150});
    engine.RunFrame(test::kFrame);
    EXPECT_EQ(scene.Find("Hud/Title")->GetComponent<Text>()->text, "Go!");
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    EXPECT_FALSE(play->GetGameObject().ActiveSelf());

    // The stick steers from content settings: horizontal only, snapped.
    finger.Down({180, 140});  // the ring is centred at (150, 125), 75 px in radius
    engine.RunFrame(test::kFrame);
    // The touch is (30, 15) px from the centre, or (0.4, 0.2) of the radius, which is outside the
    // dead zone of 0.1. The horizontal option drops y, and snapping raises 0.4 to 1.
    EXPECT_EQ(stick->Direction(), glm::vec2(1, 0));
}

TEST(UiTypes, MistakesInUiContentNameTheFileAndPlace) {
    RegisterUiTypes();
    LoadResult result = ContentDatabase::Load(Fixture("content_broken"));
    ASSERT_FALSE(result.Ok());
    const std::pair<const char*, const char*> expected[] = {
        {"/objects/0/components/0/scaleMode", "unknown CanvasScaleMode 'Stretch'"},
        {"/objects/0/children/0/components/0/fillMethod", "unknown FillMethod 'Diagonal'"},
        {"/objects/0/children/1/components/0/handle", "Stick/Knob"},
        {"/objects/0/children/2/components/0/onClick/0/call", "unknown operation 'SetFill'"},
    };
    // The count must match as well, so one mistake may not set off follow-up errors.
    EXPECT_EQ(result.errors.size(), std::size(expected)) << result.FormatErrors();
    for (const auto& [path, message] : expected) {
        bool found = false;
        // Errors may come in any order. File and path must match exactly, while the message need
        // only contain the expected text.
        for (const ContentError& e : result.errors)
            found = found || (e.file == "scenes/broken.json" && e.jsonPath == path &&
                              e.message.find(message) != std::string::npos);
        EXPECT_TRUE(found) << path << ": " << message << "\n" << result.FormatErrors();
    }
}

}  // namespace
}  // namespace em
