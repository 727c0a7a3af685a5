/*
 * Tests an on-screen stick and the controller that turns its deflection into motion of a physics
 * body. The two are joined by a shared JoystickRef asset: the stick publishes itself there and the
 * controller reads it from there. The fixture builds camera, stick and ball, then runs one frame
 * so that the link exists before a test starts. Some tests call the pointer handlers directly,
 * while others set the deflection by hand and run frames.
 */
#include "player/joystick.h"

#include <gtest/gtest.h>

#include "app/game_app.h"
#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"

namespace em {
namespace {

// A stick whose deflection the test sets directly.
class HeldStick : public CustomJoystick {
  public:
    // Writes the base class's input directly, so a test can hold a deflection without pointer
    // events or ring geometry.
    void Deflect(glm::vec2 d) { input_ = d; }
};

class CustomJoystickTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterGameTypes();
        ref = test::MakeAsset<JoystickRef>(test::UniqueKey("Joystick"));
        GameObject* cam = GameObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        camera = cam->AddComponent<Camera>();
        GameObject* ui = GameObject::Create("Stick");
        ui->AddComponent<Image>();
        GameObject* ring = GameObject::Create("Ring", &ui->GetTransform());
        background = ring->AddComponent<RectTransform>();
        ringImage = ring->AddComponent<Image>();
        stick = ui->AddComponent<HeldStick>();
        stick->background = background;
        // The stick and the controller below must be given the same asset, or the controller would
        // not find this stick.
        stick->joysticRef = ref.get();
        stick->inactivePos = {0, -300};
        GameObject* ball = GameObject::Create("Ball");
        ball->AddComponent<SphereCollider>();
        body = ball->AddComponent<Rigidbody>();
        body->useGravity = false;
        controller = ball->AddComponent<JoystickController>();
        controller->joystickRef = ref.get();
        controller->speed = 10.0f;
        // The fields above are set after the components were added, so a frame runs to let the
        // stick publish itself and move its ring to inactivePos.
        engine.RunFrame(1.0 / 60.0);
    }
    // Empties the scene while ref is still alive, since stick and controller both point at it.
    void TearDown() override { engine.ResetScene("Done"); }

    std::unique_ptr<JoystickRef> ref;
    Engine engine;
    Camera* camera = nullptr;
    RectTransform* background = nullptr;
    Image* ringImage = nullptr;
    HeldStick* stick = nullptr;
    Rigidbody* body = nullptr;
    JoystickController* controller = nullptr;
};

TEST_F(CustomJoystickTest, TheStickPublishesItselfAndIdlesInItsInactiveLook) {
    EXPECT_EQ(ref->joystick.Get(), stick);
    EXPECT_EQ(background->anchoredPosition, glm::vec2(0, -300));
    EXPECT_EQ(ringImage->color, stick->backgroundInactiveColor);
    // The fixture does not assign triggerImage, so the stick has to find the Image on its own
    // object.
    EXPECT_EQ(stick->triggerImage.Get(), stick->GetGameObject().GetComponent<Image>());
}

TEST_F(CustomJoystickTest, TouchesWhileNotActivatedChangeNothing) {
    stick->Disable();
    EXPECT_FALSE(stick->triggerImage->raycastTarget);
    PointerEventData press;
    press.position = {100, 100};
    // Calling the handler directly bypasses the raycast that Disable has switched off, so this
    // checks that the handler itself also refuses the touch.
    stick->OnPointerDown(press);
    EXPECT_EQ(background->anchorMin, glm::vec2(0.5f));
    EXPECT_EQ(ringImage->color, stick->backgroundInactiveColor);
    EXPECT_FALSE(stick->IsHeld());
    stick->OnPointerUp(press);
    EXPECT_EQ(background->anchoredPosition, glm::vec2(0, -300));
    stick->Enable();
    stick->OnPointerDown(press);
    EXPECT_EQ(ringImage->color, stick->backgroundActiveColor);
    EXPECT_EQ(background->anchorMin, glm::vec2(0.0f)) << "the ring moves to the finger";
    stick->OnPointerUp(press);
    // Releasing sends the ring back to its idle place, wherever the finger had put it.
    EXPECT_EQ(background->anchoredPosition, glm::vec2(0, -300));
}

TEST_F(CustomJoystickTest, ShowPopsTheRingInAndHideTakesItAway) {
    stick->Hide();
    EXPECT_FALSE(background->GetGameObject().ActiveSelf());
    EXPECT_FALSE(stick->activated);
    stick->Show();
    EXPECT_TRUE(stick->activated);
    EXPECT_TRUE(stick->triggerImage->raycastTarget);
    EXPECT_EQ(background->GetTransform().LocalScale(), glm::vec3(0.0f));
    // 62 frames are slightly more than one second, enough for the ring to grow from scale 0 to
    // full size.
    for (int i = 0; i < 62; ++i)
        engine.RunFrame(1.0 / 60.0);
    EXPECT_NEAR(background->GetTransform().LocalScale().x, 1.0f, 1e-4f);
}

TEST_F(CustomJoystickTest, TheStickDrivesTheBodyRelativeToTheCameraYaw) {
    camera->GetTransform().SetEulerAngles({0, 90, 0});  // looking along +X
    stick->Deflect({0, 1});                             // pushed up: away from the camera
    engine.RunFrame(1.0 / 60.0);
    // Stick (0, 1) becomes the ground direction (0, 0, 1). The camera's yaw of 90 degrees turns it
    // to (1, 0, 0), and the speed of 10 scales it to (10, 0, 0).
    EXPECT_NEAR(controller->targetVelocity.x, 10.0f, 1e-4f);
    EXPECT_NEAR(controller->targetVelocity.z, 0.0f, 1e-4f);

    // One long frame turns fully toward the motion and never past it.
    engine.RunFrame(0.3);
    const glm::vec3 facing = controller->targetRotation * glm::vec3(0, 0, 1);
    EXPECT_NEAR(facing.x, 1.0f, 1e-4f);
    // The rotation must keep unit length, or it would scale the vectors it turns.
    EXPECT_NEAR(glm::length(controller->targetRotation), 1.0f, 1e-5f);
    EXPECT_GT(body->Velocity().x, 0.0f);

    // The deflection is left as it was, so the stop must come from the flag alone. The facing is
    // kept, because a zero velocity gives no direction to turn to.
    stick->activated = false;
    const glm::quat kept = controller->targetRotation;
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(controller->targetVelocity, glm::vec3(0.0f));
    EXPECT_EQ(controller->targetRotation, kept);
}

TEST_F(CustomJoystickTest, ActivatingTheControllerZeroesTheStick) {
    stick->Deflect({1, 0});
    controller->DeactiveController();
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(controller->targetVelocity, glm::vec3(0.0f));
    // Activating clears the deflection left from before, so the body does not set off on an old
    // push.
    controller->ActiveController();
    EXPECT_EQ(stick->Direction(), glm::vec2(0.0f));
    EXPECT_TRUE(controller->active);
}

}  // namespace
}  // namespace em
