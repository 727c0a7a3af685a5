#pragma once
// Small editor-wired helpers: a delayed callback, an auto-orbiting camera, a root-motion
// redirect onto a rigid body, and the attribute that hides or greys out a field in the editor.
//
//   {"type": "InvokeAfterDelay", "delay": 2, "onDelayOver": [{"target": ..., "call": "Show"}]}
//   {"type": "AutoOrbitCamera", "speed": 30}      (beside a VirtualCamera)

#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>

#include "platform/anim/animator.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class VirtualCamera;
class Rigidbody;

/// Calls `onDelayOver` `delay` seconds of game time after each enable; disabling cancels it.
class InvokeAfterDelay : public Component {
  public:
    static void Reflect(TypeBuilder<InvokeAfterDelay>& t);
    float delay = 1.0f;
    CallbackList<> onDelayOver;
    void Call();
    void OnEnable() override;

  private:
    Sequence CallLater();
};

/// Turns the virtual camera on this object around its target at `speed` degrees per second of
/// game time (stops while the time scale is 0).
class AutoOrbitCamera : public Component {
  public:
    static void Reflect(TypeBuilder<AutoOrbitCamera>& t);
    float speed = 60.0f;
    void OnWake() override;
    /// value = fmod(value + speed * dt, 360): wraps into [0, 360) going up, keeps the sign
    /// going down.
    void OnFrame() override;

  private:
    Ref<VirtualCamera> _orbit;  // the orbit stage: the virtual camera on this object
};

/// Sends the animator's root motion to a rigid body through its kinematic moves.
class RootMotionRedirect : public Component, public RootMotionReceiver {
  public:
    static void Reflect(TypeBuilder<RootMotionRedirect>& t);
    Ref<Rigidbody> body;
    void SetBody(Rigidbody* rb);
    void OnWake() override;
    /// position + delta, then rotation * delta, when a body and an animator applying root
    /// motion are there.
    void OnAnimatorMove(Animator& animator) override;

  private:
    Ref<Animator> _animator;  // the animator on this object, found when it wakes
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    uint64_t targetStep_ = 0;
    bool hasTarget_ = false;
};

/// Editor-only: the field it decorates is hidden (or greyed out) unless the field named
/// `ConditionalSourceField` is true. Nothing at run time.
struct ConditionalHideAttribute {
    std::string ConditionalSourceField;
    bool HideInInspector = false;
    explicit ConditionalHideAttribute(std::string conditionalSourceField,
                                      bool hideInInspector = false)
        : ConditionalSourceField(std::move(conditionalSourceField)),
          HideInInspector(hideInInspector) {}
};

}  // namespace em
