/*
 * Checks the world point that a UI element maps to, and which element the static Instance returns.
 * A small scene with one camera and one canvas is built per test, elements are added by screen
 * point, and a frame is run so that they start. The points are verified by distance and by
 * projecting them back to the screen. The later tests destroy the current instance or the camera
 * between frames to pin down what remains.
 */
#include "ui/ui_to_world.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/ui/ui.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A camera at (1, 2, -3) looking along +Z over a 1000x500 screen, and a one-pixel-per-unit
// canvas, so an element's anchored position from the lower-left corner is its screen point.
struct Screen {
    Engine engine;
    Camera* cam = nullptr;
    GameObject* canvas = nullptr;
    Screen() {
        engine.GetInput().screenSize = {1000, 500};
        GameObject* c = GameObject::Create("Camera");
        c->GetTransform().SetPosition({1, 2, -3});
        cam = c->AddComponent<Camera>();
        canvas = GameObject::Create("Canvas");
        auto* cv = canvas->AddComponent<Canvas>();
        cv->scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    UIToWorld* Element(glm::vec2 screenPoint) {
        GameObject* o = GameObject::Create("Counter", &canvas->GetTransform());
        auto* r = o->AddComponent<RectTransform>();
        r->anchorMin = r->anchorMax = {0, 0};
        r->anchoredPosition = screenPoint;
        return o->AddComponent<UIToWorld>();
    }
};

TEST(UIToWorld, GetPosIsTenUnitsFromTheCameraOnTheLineOfSightToTheElement) {
    Screen s;
    struct Case {
        glm::vec2 screen;
        const char* where;
    };
    // The centre looks straight ahead while the other two lie off the axis. There a point 10 units
    // away has a depth along +Z of less than 10, so mixing up distance and depth would show.
    const Case cases[] = {{{500, 250}, "centre"}, {{900, 450}, "upper right"}, {{0, 0}, "corner"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        UIToWorld* u = s.Element(c.screen);
        s.engine.RunFrame(kFrame);
        const glm::vec3 p = u->GetPos();
        EXPECT_NEAR(glm::distance(p, glm::vec3(1, 2, -3)), 10.0f, 1e-4f);
        // Distance alone would allow a whole sphere of points; projecting back to the same pixel
        // fixes the direction too.
        const glm::vec3 back = s.cam->WorldToScreenPoint(p);
        EXPECT_NEAR(back.x, c.screen.x, 0.01f);
        EXPECT_NEAR(back.y, c.screen.y, 0.01f);
    }
    UIToWorld* centre = s.Element({500, 250});
    s.engine.RunFrame(kFrame);
    const glm::vec3 ahead = centre->GetPos();
    // From (1, 2, -3), ten units along +Z is (1, 2, 7).
    EXPECT_NEAR(glm::distance(ahead, glm::vec3(1, 2, 7)), 0.0f, 1e-4f) << "straight ahead";
}

TEST(UIToWorld, InstanceIsTheLastToStartAndReadsAsAbsentOnceDestroyed) {
    Screen s;
    UIToWorld* first = s.Element({10, 10});
    EXPECT_EQ(UIToWorld::Instance(), nullptr) << "set at the first frame, not at wake";
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(UIToWorld::Instance(), first);
    // The first element stays alive, yet the newcomer takes over once its own first frame has run.
    UIToWorld* second = s.Element({20, 20});
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(UIToWorld::Instance(), second);
    Destroy(&second->GetGameObject());
    // The frame carries out the destruction. Instance then reads null and does not fall back to
    // the first element, which still exists.
    s.engine.RunFrame(kFrame);
    EXPECT_EQ(UIToWorld::Instance(), nullptr) << "a destroyed instance never dangles";
}

TEST(UIToWorld, ACameraReplacedAfterTheFirstFrameIsFollowedAndNoCameraIsLogged) {
    Screen s;
    UIToWorld* u = s.Element({500, 250});
    s.engine.RunFrame(kFrame);
    Destroy(&s.cam->GetGameObject());
    s.engine.RunFrame(kFrame);
    {
        // The scope ends the log capture before the replacement camera is made.
        LogCapture log;
        // Without a camera the element's own transform position is returned, along with an error
        // in the log.
        EXPECT_EQ(u->GetPos(), u->GetTransform().Position());
        EXPECT_TRUE(log.Contains(LogLevel::Error, "no camera"));
    }
    GameObject* c = GameObject::Create("Camera2");
    c->GetTransform().SetPosition({0, 0, 0});
    c->AddComponent<Camera>();
    // No frame runs after Camera2 is added, so the camera has to be looked up during the call.
    // From the origin the centre of the screen maps to (0, 0, 10).
    EXPECT_NEAR(glm::distance(u->GetPos(), glm::vec3(0, 0, 10)), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace em
