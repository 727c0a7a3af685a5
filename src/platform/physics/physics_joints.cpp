// Joints of PhysicsWorld: Bullet constraints kept in Bullet's world exactly while both of
// their bodies are.

#include <spdlog/spdlog.h>

#include <cmath>

#include "platform/physics/body_shapes.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/world_state.h"

namespace em {

namespace {

bool Finite(float v) {
    return std::isfinite(v);
}

// A rotation that turns the local unit vector `from` onto `to` (both unit length).
glm::quat RotationBetween(glm::vec3 from, glm::vec3 to) {
    const float d = glm::dot(from, to);
    // Within about a quarter of a degree of parallel, the remaining tilt is dropped and no turn is
    // made.
    if (d > 0.99999f) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // For opposite vectors both 1 + d and the cross product are near zero, so the general formula
    // below would normalise a quaternion of almost no length.
    if (d < -0.99999f) {
        // Half a turn about any axis perpendicular to `from`.
        glm::vec3 side = glm::cross(from, glm::vec3(1.0f, 0.0f, 0.0f));
        // The cross product with X vanishes when `from` itself lies along X, as it does for
        // cone-twist frames; Y then gives a usable perpendicular.
        if (glm::dot(side, side) < 1e-6f) side = glm::cross(from, glm::vec3(0.0f, 1.0f, 0.0f));
        return glm::angleAxis(3.14159265f, glm::normalize(side));
    }
    // (1 + cos, sin * axis) points the same way as the half-angle quaternion, so normalising is
    // enough and no trigonometry is needed. X onto Y: d = 0, c = (0, 0, 1), giving w = z = 0.707,
    // a quarter turn about Z.
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

// Generation 0 stands for no joint, and a reused slot has a newer generation than ids of its
// former joint, so both are refused. The pointer holds only until `joints` grows.
JointSlot* PhysicsWorld::Impl::FindJoint(JointId id) {
    if (id.generation == 0 || id.index >= joints.size()) return nullptr;
    JointSlot& joint = joints[id.index];
    return joint.alive && joint.generation == id.generation ? &joint : nullptr;
}

// Takes the constraints out of Bullet but keeps their slots alive, so AddReadyJoints can put them
// back when both bodies return.
void PhysicsWorld::Impl::RemoveJointsOf(const BodySlot& slot) {
    const BodyId body = IdOf(slot);
    for (JointSlot& joint : joints) {
        if (!joint.inWorld || (joint.a != body && joint.b != body)) continue;
        world.removeConstraint(joint.constraint.get());
        joint.inWorld = false;
    }
}

// The slot must be alive: a second call would list its index as free twice and count it off twice.
// The constraint leaves the world before it is freed, because Bullet keeps a plain pointer to it.
void PhysicsWorld::Impl::DestroyJointSlot(JointSlot& joint) {
    if (joint.inWorld) world.removeConstraint(joint.constraint.get());
    joint.constraint.reset();
    joint.alive = joint.inWorld = false;
    // Makes every id handed out for this joint stale; a counter that wraps skips the reserved 0.
    if (++joint.generation == 0) joint.generation = 1;
    freeJoints.push_back(static_cast<uint32_t>(&joint - joints.data()));
    --liveJoints;
}

void PhysicsWorld::Impl::DestroyJointsOf(const BodySlot& slot) {
    const BodyId body = IdOf(slot);
    for (JointSlot& joint : joints) {
        // Destroying inside the loop is fine because slots are only marked free, never erased from
        // the vector.
        if (joint.alive && (joint.a == body || joint.b == body)) DestroyJointSlot(joint);
    }
}

// Retries every joint that is alive but outside Bullet's world; one whose bodies are not both in
// the world stays pending.
void PhysicsWorld::Impl::AddReadyJoints() {
    for (JointSlot& joint : joints) {
        if (!joint.alive || joint.inWorld) continue;
        const BodySlot* a = Find(joint.a);
        const BodySlot* b = Find(joint.b);
        if (!a || !b || !a->inWorld || !b->inWorld) continue;
        world.addConstraint(joint.constraint.get(), /*disableCollisionsBetweenLinkedBodies=*/true);
        joint.inWorld = true;
        // A joint can wake a resting body: both start moving together.
        if (a->desc.type == BodyType::Dynamic) a->body->activate(true);
        if (b->desc.type == BodyType::Dynamic) b->body->activate(true);
    }
}

// All refusals happen before a slot is taken, so a failed call leaves no trace and returns an
// empty id. A valid id does not mean an active joint: if either body is outside the world, the
// joint waits.
JointId PhysicsWorld::CreateJoint(const JointDesc& desc) {
    Impl& w = *impl_;
    BodySlot* a = w.Find(desc.bodyA);
    BodySlot* b = w.Find(desc.bodyB);
    if (!a || !b) {
        spdlog::warn("physics: joint needs two live bodies; not created");
        return {};
    }
    if (a == b) {
        spdlog::warn("physics: joint of body {} to itself; not created", a->desc.userId);
        return {};
    }
    // NaN has to be caught here, since it compares false with everything and would pass the
    // zero-axis test below.
    if (!IsFinite(desc.anchor) || !IsFinite(desc.axis) || !Finite(desc.swingSpan) ||
        !Finite(desc.twistSpan) || !Finite(desc.lowAngle) || !Finite(desc.highAngle)) {
        spdlog::warn(
            "physics: joint of body {} has a non-finite anchor, axis or limit; not "
            "created",
            a->desc.userId);
        return {};
    }
    glm::vec3 axis = desc.axis;
    if (glm::dot(axis, axis) < 1e-8f) {
        spdlog::warn("physics: joint of body {} has a zero axis; using +Y", a->desc.userId);
        axis = glm::vec3(0.0f, 1.0f, 0.0f);
    }
    axis = glm::normalize(axis);

    // The joint frame in world space: at the anchor, its constraint axis along `axis` (Bullet
    // twists cone-twist joints about the frame's X and turns hinges about its Z).
    const Pose poseA = w.PoseOf(*a);
    const glm::vec3 frameAxis =
        desc.kind == JointKind::Hinge ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    const glm::quat localRot = RotationBetween(frameAxis, axis);
    const btTransform world(ToBt(poseA.rotation * localRot),
                            ToBt(poseA.position + poseA.rotation * desc.anchor));
    // One world frame is expressed in each body's own space, so the joint starts with no error to
    // correct. With unrotated Bullet bodies at x = 0 and x = 2 and the anchor at x = 1, the frames
    // sit at +1 and -1.
    const btTransform frameA = a->body->getWorldTransform().inverse() * world;
    const btTransform frameB = b->body->getWorldTransform().inverse() * world;

    std::unique_ptr<btTypedConstraint> constraint;
    switch (desc.kind) {
        case JointKind::Fixed:
            constraint = std::make_unique<btFixedConstraint>(*a->body, *b->body, frameA, frameB);
            break;
        case JointKind::Hinge: {
            auto hinge =
                std::make_unique<btHingeConstraint>(*a->body, *b->body, frameA, frameB, false);
            // Bullet's hinge starts without limits, so skipping the call leaves it free to turn.
            if (desc.lowAngle <= desc.highAngle) hinge->setLimit(desc.lowAngle, desc.highAngle);
            constraint = std::move(hinge);
            break;
        }
        case JointKind::ConeTwist: {
            auto cone = std::make_unique<btConeTwistConstraint>(*a->body, *b->body, frameA, frameB);
            const float swing = std::fabs(desc.swingSpan);
            // The same span on both swing axes makes the cone round.
            cone->setLimit(swing, swing, std::fabs(desc.twistSpan));
            constraint = std::move(cone);
            break;
        }
        default:
            spdlog::warn("physics: joint of body {} has an unknown kind; not created",
                         a->desc.userId);
            return {};
    }

    uint32_t index;
    // A freed slot already had its generation raised, so the new id differs from the old. Growing
    // the vector may move slots, but the constraints are on the heap and Bullet's pointers to them
    // stay good.
    if (!w.freeJoints.empty()) {
        index = w.freeJoints.back();
        w.freeJoints.pop_back();
    } else {
        index = static_cast<uint32_t>(w.joints.size());
        w.joints.emplace_back();
    }
    JointSlot& joint = w.joints[index];
    joint.constraint = std::move(constraint);
    joint.a = desc.bodyA;
    joint.b = desc.bodyB;
    joint.alive = true;
    joint.inWorld = false;
    ++w.liveJoints;
    w.AddReadyJoints();
    return JointId{index, joint.generation};
}

// A stale or empty id is ignored, so a joint may be destroyed twice, as happens when a component
// is disabled and then destroyed.
void PhysicsWorld::DestroyJoint(JointId id) {
    if (JointSlot* joint = impl_->FindJoint(id)) impl_->DestroyJointSlot(*joint);
}

bool PhysicsWorld::IsValid(JointId id) const {
    return impl_->FindJoint(id) != nullptr;
}

size_t PhysicsWorld::JointCount() const {
    return impl_->liveJoints;
}

bool PhysicsWorld::IsJointActive(JointId id) const {
    const JointSlot* joint = impl_->FindJoint(id);
    return joint && joint->inWorld;
}

}  // namespace em
