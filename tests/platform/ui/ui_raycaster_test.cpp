#include "platform/ui/ui_raycaster.h"

#include <gtest/gtest.h>

#include "ui_test_support.h"

namespace em {
namespace {

using test::At;
using test::MakeCanvas;
using test::MakeImage;
using test::MakeRect;

std::string HitName(glm::vec2 p) {
    Graphic* g = UiRaycaster::RaycastTop(p, {1000, 500});
    return g ? std::string(g->GetGameObject().Name()) : "none";
}

// A screen of 1000x500 with one of each thing that decides what the pointer hits.
class UiHitTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A popup on a canvas drawn above, though it comes first in the tree.
        Canvas* popups = MakeCanvas("Popups", 5);
        MakeImage("Popup", popups->GetTransform(), At({300, 300}, {100, 100}));
        Canvas* main = MakeCanvas("Main");
        Transform& root = main->GetTransform();
        MakeImage("Back", root, At({0, 0}, {500, 500}));  // covers the left half
        Image* panel = MakeImage("Panel", root, At({100, 100}, {300, 300}));
        // A button in the panel, with a label that does not take touches on top of it.
        Image* button = MakeImage("Button", panel->GetTransform(), At({50, 50}, {100, 50}));
        auto* label =
            MakeRect("Label", button->GetTransform(), {{0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}})
                ->GetGameObject()
                .AddComponent<Text>();
        label->text = "Play";
        label->raycastTarget = false;
        // Invisible but solid: transparency does not stop touches.
        MakeImage("Glass", root, At({600, 0}, {100, 100}))->color.a = 0.0f;
        // A group that lets touches through, with a subgroup that starts afresh.
        Image* ghostImage = MakeImage("Ghost", root, At({600, 200}, {300, 200}));
        auto* ghostGroup = ghostImage->GetGameObject().AddComponent<CanvasGroup>();
        ghostGroup->blocksRaycasts = false;
        ghostGroup->alpha = 0.5f;
        Image* solid = MakeImage("Solid", ghostImage->GetTransform(), At({0, 0}, {50, 50}));
        solid->GetGameObject().AddComponent<CanvasGroup>()->ignoreParentGroups = true;
        MakeImage("Through", ghostImage->GetTransform(), At({100, 0}, {50, 50}));
        // Switched off in three ways: an inactive object, a disabled graphic, a nested canvas.
        MakeImage("Inactive", root, At({800, 0}, {50, 50}))->GetGameObject().SetActive(false);
        MakeImage("Disabled", root, At({900, 0}, {50, 50}))->SetEnabled(false);
        RectTransform* nested = MakeRect("Nested", root, At({700, 0}, {100, 100}));
        nested->GetGameObject().AddComponent<Canvas>()->SetEnabled(false);
        MakeImage("InNested", nested->GetTransform(), At({0, 0}, {100, 100}));

        // Same order as Main, later in the tree: on top of Main.
        Canvas* hud = MakeCanvas("Hud", 0);
        MakeImage("Badge", hud->GetTransform(), At({0, 450}, {50, 50}));
    }
    Engine engine;
};

TEST_F(UiHitTest, TopmostElementThatReceivesTouches) {
    const std::pair<glm::vec2, const char*> cases[] = {
        {{10, 10}, "Back"},
        {{120, 120}, "Panel"},   // a child drawn after its parent is on top of it
        {{160, 170}, "Button"},  // the label over it does not take touches
        {{650, 50}, "Glass"},    // fully transparent still hits
        {{700, 300}, "none"},    // under a group that lets touches through
        {{610, 210}, "Solid"},   // a subgroup ignoring its parents blocks again
        {{710, 210}, "none"},    // an ordinary child of the pass-through group
        {{820, 10}, "none"},     // inactive object
        {{920, 10}, "none"},     // disabled image
        {{750, 50}, "none"},     // inside a disabled nested canvas
        {{350, 350}, "Popup"},   // higher sortingOrder wins over tree order
        {{10, 460}, "Badge"},    // same sortingOrder: the later canvas
        {{600, 100}, "none"},    // the upper edge of Glass belongs to what is above
        {{600, 99.5f}, "Glass"},
    };
    for (const auto& [point, name] : cases)
        EXPECT_EQ(HitName(point), name) << point.x << "," << point.y;
}

TEST_F(UiHitTest, AllHitsTopmostFirstAndSwitchesTakeEffectAtOnce) {
    std::vector<Graphic*> hits;
    UiRaycaster::RaycastAll({160, 170}, {1000, 500}, hits);
    std::vector<std::string> names;
    for (Graphic* g : hits)
        names.emplace_back(g->GetGameObject().Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Button", "Panel", "Back"}));

    Scene& scene = engine.ActiveScene();
    scene.Find("Popups")->GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(HitName({350, 350}), "Panel");
    scene.Find("Main/Panel")->GetComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(HitName({120, 120}), "Back");
    scene.Find("Main/Ghost")->GetComponent<CanvasGroup>()->SetEnabled(false);
    EXPECT_EQ(HitName({710, 210}), "Through");
    // A canvas of a scene that is not the active one is never hit.
    engine.ResetScene("Other");
    EXPECT_EQ(HitName({10, 10}), "none");
}

}  // namespace
}  // namespace em
