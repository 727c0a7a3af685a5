#pragma once
// Rigidbody: makes the collider on the same object move by physics (dynamic) or by code
// (kinematic). Settings take effect at once; forces act over the next physics step.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/core/component.h"
#include "platform/physics/physics_world.h"

namespace em {

template <class T>
class TypeBuilder;

class Collider;

class Rigidbody : public Component {
  public:
    static void Reflect(TypeBuilder<Rigidbody>& t);
    /// kg.
    float mass = 1.0f;
    /// Moved by code only; pushes dynamic bodies, is never pushed.
    bool isKinematic = false;
    bool useGravity = true;
    /// Off: takes part in no contact, trigger or ray.
    bool detectCollisions = true;
    /// Fraction of velocity lost per second (0..1), linear and angular.
    float drag = 0.0f;
    float angularDrag = 0.05f;

    void OnEnable() override;

    void SetKinematic(bool kinematic);
    void SetUseGravity(bool use);
    void SetDetectCollisions(bool detect);
    void SetMass(float kg);
    /// m/s, world space.
    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    /// rad/s about the world axes.
    glm::vec3 AngularVelocity() const;
    void SetAngularVelocity(const glm::vec3& w);
    void AddForce(const glm::vec3& f, ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& t, ForceMode mode = ForceMode::Force);
    /// Kinematic: moves there during the next step (with the velocity that implies).
    void MovePosition(const glm::vec3& p);
    void MoveRotation(const glm::quat& q);
    bool IsSleeping() const;

    /// The body of the collider on this object (absent without one).
    BodyId Body() const;
    /// Applies this component's settings to a collider's body (called by the collider).
    void Configure(BodyDesc& desc) const;

  private:
    Collider* FindCollider() const;
};

}  // namespace em
