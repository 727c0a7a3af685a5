#include "platform/physics/joint.h"

#include <spdlog/spdlog.h>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace em {

namespace {
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
}

bool Joint::IsConnected() const {
    return Physics::System().World().IsValid(joint_);
}

bool Joint::TryConnect(bool report) {
    PhysicsWorld& world = Physics::System().World();
    if (world.IsValid(joint_)) return true;
    const Rigidbody* own = GetGameObject().GetComponent<Rigidbody>();
    const Rigidbody* other = connectedBody.Get();
    if (!own || !other) {
        // Reported once, from a physics step: by then content and code have set the fields.
        if (report && !warned_ && !connectedBody.WasSet()) {
            spdlog::warn("joint on '{}' has no connectedBody", Name());
            warned_ = true;
        }
        return false;
    }
    JointDesc d;
    d.bodyA = own->Body();
    d.bodyB = other->Body();
    if (!world.IsValid(d.bodyA) || !world.IsValid(d.bodyB)) return false;  // not in the world yet
    d.anchor = anchor * GetTransform().LossyScale();
    d.axis = axis;
    Fill(d);
    joint_ = world.CreateJoint(d);
    if (!world.IsValid(joint_)) {
        spdlog::warn(
            "joint on '{}' could not be made (see above); it stays off until enabled "
            "again",
            Name());
        refused_ = true;
        return false;
    }
    return true;
}

void Joint::Disconnect() {
    Physics::System().World().DestroyJoint(joint_);
    joint_ = {};
}

void Joint::OnEnable() {
    refused_ = false;
    TryConnect(false);
}

void Joint::OnPhysicsStep() {
    if (refused_) return;
    PhysicsWorld& world = Physics::System().World();
    if (world.IsValid(joint_) && !world.IsJointActive(joint_)) {
        // A body left the world (its collider was off) and both are back: make the joint
        // again from the pose they have now, not the one they had when it was first made.
        const Rigidbody* own = GetGameObject().GetComponent<Rigidbody>();
        const Rigidbody* other = connectedBody.Get();
        if (own && other && world.IsEnabled(own->Body()) && world.IsEnabled(other->Body())) {
            Disconnect();
        }
    }
    TryConnect(true);  // the other body may have joined, or been rebuilt
}

void Joint::OnDisable() {
    Disconnect();
}

void Joint::OnDestroy() {
    Disconnect();
}

void FixedJoint::Fill(JointDesc& d) const {
    d.kind = JointKind::Fixed;
}

void HingeJoint::Fill(JointDesc& d) const {
    d.kind = JointKind::Hinge;
    d.lowAngle = lowAngle * kDegToRad;
    d.highAngle = highAngle * kDegToRad;
}

void ConeTwistJoint::Fill(JointDesc& d) const {
    d.kind = JointKind::ConeTwist;
    d.swingSpan = swingSpan * kDegToRad;
    d.twistSpan = twistSpan * kDegToRad;
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis);
}

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) {
    t.Base<Joint>();
}

void HingeJoint::Reflect(TypeBuilder<HingeJoint>& t) {
    t.Base<Joint>()
        .Field("lowAngle", &HingeJoint::lowAngle)
        .Field("highAngle", &HingeJoint::highAngle);
}

void ConeTwistJoint::Reflect(TypeBuilder<ConeTwistJoint>& t) {
    t.Base<Joint>()
        .Field("swingSpan", &ConeTwistJoint::swingSpan)
        .Field("twistSpan", &ConeTwistJoint::twistSpan);
}

}  // namespace em
