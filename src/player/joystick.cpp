/*
 * Turns a touch on the screen into a push and a turn of a rigid body. The joystick writes itself
 * into a shared asset on its first frame, and the controller reads the stick through that asset.
 * Each frame the controller converts the stick's direction into a target velocity and rotation,
 * and the physics step applies the latest pair. The activated flag gates both presses on the stick
 * and the controller's reading of it.
 */
#include "player/joystick.h"

#include <algorithm>
#include <cmath>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/tween/easing.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform_utility.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// CustomJoystick
// ---------------------------------------------------------------------------------------------

void JoystickRef::Reflect(TypeBuilder<JoystickRef>&) {}

void CustomJoystick::Reflect(TypeBuilder<CustomJoystick>& t) {
    t.Field("background", &CustomJoystick::background)
        .Field("handle", &CustomJoystick::handle)
        .Field("handleRange", &CustomJoystick::handleRange)
        .Field("deadZone", &CustomJoystick::deadZone)
        .Field("joysticRef", &CustomJoystick::joysticRef)
        .Field("backgroundInactiveColor", &CustomJoystick::backgroundInactiveColor)
        .Field("backgroundActiveColor", &CustomJoystick::backgroundActiveColor)
        .Field("handleInactiveColor", &CustomJoystick::handleInactiveColor)
        .Field("handleActiveColor", &CustomJoystick::handleActiveColor)
        .Field("inactivePos", &CustomJoystick::inactivePos)
        .Field("activated", &CustomJoystick::activated)
        .Operation("Show", &CustomJoystick::Show)
        .Operation("Hide", &CustomJoystick::Hide)
        .Operation("Enable", &CustomJoystick::Enable)
        .Operation("Disable", &CustomJoystick::Disable);
}

void CustomJoystick::Paint(bool on) {
    if (RectTransform* b = background.Get())
        if (Image* i = b->GetGameObject().GetComponent<Image>())
            i->color = on ? backgroundActiveColor : backgroundInactiveColor;
    if (RectTransform* h = handle.Get())
        if (Image* i = h->GetGameObject().GetComponent<Image>())
            i->color = on ? handleActiveColor : handleInactiveColor;
}

void CustomJoystick::Idle() {
    Paint(false);
    if (RectTransform* b = background.Get()) {
        // inactivePos is measured from the parent's middle, so the anchors that a press moved to
        // the (0, 0) corner must be put back with it.
        b->anchorMin = b->anchorMax = {0.5f, 0.5f};
        b->anchoredPosition = inactivePos;
    }
}

void CustomJoystick::OnFirstFrame() {
    if (joysticRef) joysticRef->joystick = this;
    Idle();
    triggerImage = GetGameObject().GetComponent<Image>();
    // Until the lookup above, triggerImage is empty, so an earlier Enable or Disable changes the
    // flag but not the image; this line carries the flag over.
    if (Image* i = triggerImage.Get()) i->SetRaycastTarget(activated);
    mainCam = Camera::Main();
}

void CustomJoystick::OnPointerDown(PointerEventData& eventData) {
    if (!activated) return;
    if (RectTransform* b = background.Get()) {
        // The anchors change before the conversion because the anchored position it yields is
        // relative to them.
        b->anchorMin = b->anchorMax = {0.0f, 0.0f};
        glm::vec2 at;
        if (RectTransformUtility::ScreenPointToAnchoredPosition(*b, eventData.position, at))
            b->anchoredPosition = at;
    }
    Paint(true);
    JoystickBase::OnPointerDown(eventData);
}

void CustomJoystick::OnDrag(PointerEventData& eventData) {
    JoystickBase::OnDrag(eventData);
}

void CustomJoystick::OnPointerUp(PointerEventData& eventData) {
    if (!activated) return;
    JoystickBase::OnPointerUp(eventData);
    Idle();
}

void CustomJoystick::Show() {
    activated = true;
    if (Image* i = triggerImage.Get()) i->SetRaycastTarget(true);
    ResetInput();
    Idle();
    if (RectTransform* b = background.Get()) {
        Transform& t = b->GetTransform();
        // A second Show within the first one's second would otherwise leave two tweens writing the
        // same scale.
        Tweens::Kill(t);
        t.SetLocalScale(glm::vec3(0.0f));
        b->GetGameObject().SetActive(true);
        Tweens::Scale(t, 1.0f, 1.0f).SetEase(Ease::OutElastic);
    }
}

void CustomJoystick::Hide() {
    activated = false;
    if (Image* i = triggerImage.Get()) i->SetRaycastTarget(false);
    if (RectTransform* b = background.Get()) b->GetGameObject().SetActive(false);
}

void CustomJoystick::Enable() {
    activated = true;
    if (Image* i = triggerImage.Get()) i->SetRaycastTarget(true);
}

void CustomJoystick::Disable() {
    activated = false;
    if (Image* i = triggerImage.Get()) i->SetRaycastTarget(false);
}

// ---------------------------------------------------------------------------------------------
// JoystickController
// ---------------------------------------------------------------------------------------------

void JoystickController::Reflect(TypeBuilder<JoystickController>& t) {
    t.Field("joystickRef", &JoystickController::joystickRef)
        .Field("speed", &JoystickController::speed)
        .Field("active", &JoystickController::active)
        .Operation("ActiveController", &JoystickController::ActiveController)
        .Operation("DeactiveController", &JoystickController::DeactiveController);
}

void JoystickController::OnWake() {
    rb = GetGameObject().GetComponent<Rigidbody>();
    mainCam = Camera::Main();
    targetRotation = glm::quat(1, 0, 0, 0);
}

void JoystickController::OnFrame() {
    const CustomJoystick* stick = joystickRef ? joystickRef->joystick.Get() : nullptr;
    // A direction left on a deactivated stick must not drive the body, so the flag is checked here
    // too. targetRotation is kept, and the body holds its last facing.
    if (!active || !stick || !stick->activated) {
        inputDirection = {0.0f, 0.0f};
        targetVelocity = glm::vec3(0.0f);
        return;
    }
    // The camera may not have been found at wake. Without one the yaw is 0 and the stick's axes
    // map straight to world X and Z.
    if (!mainCam) mainCam = Camera::Main();
    const glm::vec2 d = stick->Direction();
    const float yaw = mainCam ? mainCam->GetTransform().EulerAngles().y : 0.0f;
    // Yaw grows clockwise seen from above while the 2D rotation below runs counter-clockwise,
    // hence the minus. With yaw 90 and the stick at (0, 1), theta is -90 degrees and the result is
    // (1, 0), a push along world +X.
    const float theta = glm::radians(-yaw);
    inputDirection = {d.x * std::cos(theta) - d.y * std::sin(theta),
                      d.x * std::sin(theta) + d.y * std::cos(theta)};
    targetVelocity = glm::vec3(inputDirection.x, 0.0f, inputDirection.y) * speed;
    // At speed 10 this needs a deflection above 0.01; it also keeps a zero vector out of
    // normalize.
    if (glm::length(targetVelocity) > 0.1f) {
        const glm::quat look =
            glm::quatLookAtLH(glm::normalize(targetVelocity), glm::vec3(0, 1, 0));
        // A long frame must not carry the turn past the target.
        const float t = std::min(10.0f * Time::DeltaTime(), 1.0f);
        // A 0.02 s frame covers 0.2 of the remaining turn; at 0.1 s or more it lands on look.
        targetRotation = glm::normalize(glm::slerp(targetRotation, look, t));
    }
}

// Uses what OnFrame last computed, so several steps may share one target. Acceleration mode makes
// the push independent of the body's mass. While active, the rotation is written even with the
// stick at rest.
void JoystickController::OnPhysicsStep() {
    if (!active) return;
    Rigidbody* body = rb.Get();
    if (!body) return;
    body->AddForce(targetVelocity, ForceMode::Acceleration);
    body->GetTransform().SetRotation(targetRotation);
}

void JoystickController::ActiveController() {
    // A deflection left from before would otherwise push the body as soon as driving resumes.
    if (CustomJoystick* stick = joystickRef ? joystickRef->joystick.Get() : nullptr)
        stick->ClearInput();
    active = true;
}

// These strings are the type names content uses, so renaming one breaks the content that holds it.
void RegisterJoystickTypes() {
    RegisterAsset<JoystickRef>("JoystickRef");
    RegisterComponent<CustomJoystick>("CustomJoystick");
    RegisterComponent<JoystickController>("JoystickController");
}

}  // namespace em
