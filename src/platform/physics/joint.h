#pragma once
// Joints: tie this object's Rigidbody to another one (`connectedBody`). The joint is made once
// both bodies are in the world (at enable, or at the first physics step after that) and is
// taken out when this component is disabled or destroyed; destroying either object removes
// it with the body, so no joint is left pointing at a body that has gone. Anchor and axis are
// fixed when the joint is made, from the two bodies' poses at that moment.

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace em {

template <class T>
class TypeBuilder;

class Rigidbody;

class Joint : public Component {
  public:
    static void Reflect(TypeBuilder<Joint>& t);
    /// The other body (a Rigidbody on another object).
    Ref<Rigidbody> connectedBody;
    /// Where the two bodies meet, in this object's local units.
    glm::vec3 anchor{0.0f};
    /// Hinge: the axis it turns about; cone-twist: the twist axis (along the limb). Local.
    glm::vec3 axis{0.0f, 1.0f, 0.0f};

    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// True while the joint exists in the world.
    bool IsConnected() const;
    JointId Id() const { return joint_; }

  protected:
    virtual void Fill(JointDesc& desc) const = 0;

  private:
    bool TryConnect(bool report);
    void Disconnect();
    JointId joint_;
    bool warned_ = false;   // the missing connectedBody was reported
    bool refused_ = false;  // the world refused the joint: no retry until enabled again
};

/// Keeps the two bodies' relative pose.
class FixedJoint : public Joint {
  public:
    static void Reflect(TypeBuilder<FixedJoint>& t);

  protected:
    void Fill(JointDesc& desc) const override;
};

/// Turns about `axis` through `anchor`, between lowAngle and highAngle (degrees; no limit when
/// lowAngle > highAngle). The angle is 0 at the pose the joint was made in.
class HingeJoint : public Joint {
  public:
    static void Reflect(TypeBuilder<HingeJoint>& t);
    float lowAngle = -45.0f;
    float highAngle = 45.0f;

  protected:
    void Fill(JointDesc& desc) const override;
};

/// A ball joint at `anchor`: the other body swings up to swingSpan degrees away from `axis`
/// and twists about it up to twistSpan degrees either way (a shoulder, a hip).
class ConeTwistJoint : public Joint {
  public:
    static void Reflect(TypeBuilder<ConeTwistJoint>& t);
    float swingSpan = 45.0f;
    float twistSpan = 20.0f;

  protected:
    void Fill(JointDesc& desc) const override;
};

}  // namespace em
