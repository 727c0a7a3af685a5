#pragma once
// The on-screen joystick and what it drives. CustomJoystick moves its ring to where the finger
// lands (idle it rests at a fixed place in its inactive colours) and publishes itself through a
// JoystickRef asset; JoystickController pushes a rigid body along the stick's direction turned
// by the camera's yaw and turns the body toward where it goes.
//
//   {"type": "CustomJoystick", "background": {"ref": "Ring"}, "handle": {"ref": "Ring/Knob"},
//    "joysticRef": {"asset": "Joystick"}, "inactivePos": [0, -600], "activated": true}
//   {"type": "JoystickController", "joystickRef": {"asset": "Joystick"}, "speed": 12}

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/data_asset.h"
#include "platform/core/color.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick_base.h"

namespace em {

template <class T>
class TypeBuilder;
class CustomJoystick;

/// The scene's on-screen joystick, set by the joystick itself at its first frame.
class JoystickRef : public DataAsset {
  public:
    static void Reflect(TypeBuilder<JoystickRef>& t);
    /// Run time only: a data asset cannot name a scene object in content.
    Ref<CustomJoystick> joystick;
};

class CustomJoystick : public JoystickBase {
  public:
    static void Reflect(TypeBuilder<CustomJoystick>& t);

    JoystickRef* joysticRef = nullptr;
    Color backgroundInactiveColor{1, 1, 1, 0.35f};
    Color backgroundActiveColor{1, 1, 1, 0.7f};
    Color handleInactiveColor{1, 1, 1, 0.5f};
    Color handleActiveColor{1, 1, 1, 1};
    /// The ring's anchored position while idle (anchored at the middle of its parent).
    glm::vec2 inactivePos{0.0f};
    /// Accepts touches.
    bool activated = true;
    /// Its own image: the touch surface.
    Ref<Image> triggerImage;
    Ref<Camera> mainCam;

    void OnFirstFrame() override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;

    /// Accepts touches, idles, and pops the ring in over 1 s.
    void Show();
    /// Ignores touches and hides the ring.
    void Hide();
    /// Accepts / ignores touches without changing what shows.
    void Enable();
    void Disable();
    /// The stick back to neutral (no direction).
    void ClearInput() { ResetInput(); }

  private:
    void Idle();
    void Paint(bool active);
};

class JoystickController : public Component {
  public:
    static void Reflect(TypeBuilder<JoystickController>& t);

    JoystickRef* joystickRef = nullptr;
    /// Acceleration at full deflection, units/s².
    float speed = 10.0f;
    bool active = true;
    Ref<Rigidbody> rb;
    glm::vec3 targetVelocity{0.0f};
    glm::vec2 inputDirection{0.0f};
    glm::quat targetRotation{1, 0, 0, 0};
    Ref<Camera> mainCam;

    void OnWake() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    /// Zeroes the stick and starts driving.
    void ActiveController();
    void DeactiveController() { active = false; }
};

void RegisterJoystickTypes();

}  // namespace em
