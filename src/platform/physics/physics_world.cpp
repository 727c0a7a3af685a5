/*
 * Implements the body half of the physics world on top of Bullet. Calls that name a body resolve
 * its BodyId through Find, so stale ids fall through to an early return. Creating, enabling or
 * re-pairing a body only queues it, and FlushAdds puts it into Bullet's world later. Settings that
 * affect pairing go through Reinsert, while the rest are written straight to the body. Step
 * depends on a fixed order: queued bodies join, queued moves are applied, Bullet advances, then
 * events are collected.
 */
#include "platform/physics/physics_world.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/physics/body_shapes.h"
#include "platform/physics/bullet_storage.h"
#include "platform/physics/world_state.h"

namespace em {

// -----------------------------------------------------------------------------------------
// PhysicsWorld
// -----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
// Defaulted here rather than in the header because unique_ptr needs the complete Impl to delete
// it. A moved-from world has a null impl_, so it may only be destroyed or assigned to.
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc, glm::vec3 position, glm::quat rotation) {
    Impl& w = *impl_;
    uint32_t index;
    // Freed slots are reused last-in, first-out. The slot keeps the generation DestroyBody raised,
    // so after {3, 5} is destroyed, slot 3 hands out {3, 6} and the old id still fails Find.
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    BodySlot& slot = w.slots[index];
    slot.desc = CleanDesc(desc);
    // Slot indices are reused and say nothing about age, so the serial records creation order;
    // CollectEvents passes it on with each touching pair.
    slot.serial = w.nextSerial++;
    slot.alive = true;
    slot.enabled = true;
    // A reused slot can still carry move targets from its previous body, since DestroyBody clears
    // only the two queue flags.
    slot.addQueued = slot.moveQueued = slot.hasTargetPosition = slot.hasTargetRotation = false;

    BuiltShape built = BuildShape(slot.desc);
    slot.shape = std::move(built.shape);
    slot.offset = built.offset;
    const glm::quat rot = CleanRotation(rotation, slot.desc.userId);
    const glm::vec3 pos = CleanPosition(position, slot.desc.userId);
    // Mass 0 is a placeholder that ApplyBodyType replaces for dynamic bodies. With no motion
    // state, the body's own transform is the one record of its pose, which PoseOf reads back.
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot.shape.get());
    // Bullet's origin is the shape's centre, not the caller's origin. With offset (0, 1, 0) and a
    // 90 degree turn about Z, an origin at (10, 0, 0) puts the centre at (9, 0, 0).
    info.m_startWorldTransform = BodyTransform(pos, rot, slot.offset);
    slot.body = std::make_unique<btRigidBody>(info);
    // PairFilter finds a body's slot through this index, so it must be set before the body enters
    // the world.
    slot.body->setUserIndex(static_cast<int>(index));
    w.ApplyBodyType(slot);
    w.QueueAdd(slot);
    ++w.liveBodies;
    return BodyId{index, slot.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    BodySlot* slot = w.Find(id);
    if (!slot) return;
    if (!w.joints.empty()) w.DestroyJointsOf(*slot);  // no joint outlives one of its bodies
    // Bullet's world holds a raw pointer to the body, and the body one to its shape, so teardown
    // runs world, body, shape.
    if (slot->inWorld) w.RemoveFromWorld(*slot);
    slot->body.reset();
    slot->shape.reset();
    slot->alive = false;
    slot->addQueued = slot->moveQueued = false;
    // Ids still waiting in the add or move queue stop matching here and are skipped when the
    // queues run. A wrap to 0 becomes 1, because Find rejects generation 0.
    if (++slot->generation == 0) slot->generation = 1;
    w.freeSlots.push_back(id.index);
    --w.liveBodies;
}

bool PhysicsWorld::IsValid(BodyId id) const {
    return impl_->Find(id) != nullptr;
}
size_t PhysicsWorld::BodyCount() const {
    return impl_->liveBodies;
}

uint64_t PhysicsWorld::GetUserId(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    // 0 is also the default userId, so it does not prove that the body is absent; IsValid does.
    return slot ? slot->desc.userId : 0;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->enabled == enabled) return;
    slot->enabled = enabled;
    if (enabled) {
        // A body disabled while still queued keeps its queue entry, and FlushAdds drops it. If it
        // is enabled again before that, QueueAdd sees the entry and adds no second one.
        impl_->QueueAdd(*slot);
    } else {
        if (slot->inWorld) impl_->RemoveFromWorld(*slot);
        slot->body->clearForces();  // a disabled body keeps no push for later
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot && slot->enabled;
}

void PhysicsWorld::SetShape(BodyId id, const BodyDesc& desc) {
    Impl& w = *impl_;
    BodySlot* slot = w.Find(id);
    if (!slot) return;
    BodyDesc next = slot->desc;
    next.shape = desc.shape;
    next.center = desc.center;
    next.halfExtents = desc.halfExtents;
    next.radius = desc.radius;
    next.height = desc.height;
    next.capsuleAxis = desc.capsuleAxis;
    next.scale = desc.scale;
    // Must be read before the offset changes, because PoseOf subtracts it. With the origin at 0
    // and the offset going from 1 to 3, reading it afterwards would give 1 - 3 = -2.
    const Pose pose = w.PoseOf(*slot);
    // Noted before the removal below clears inWorld. A disabled body that is not queued gets its
    // new shape but stays out.
    const bool joins = slot->inWorld || slot->addQueued;
    if (slot->inWorld) w.RemoveFromWorld(*slot);
    slot->desc = CleanDesc(next);
    BuiltShape built = BuildShape(slot->desc);
    slot->body->setCollisionShape(built.shape.get());
    slot->shape = std::move(built.shape);  // the old shape goes only once nothing uses it
    slot->offset = built.offset;
    w.Teleport(*slot, pose.position, pose.rotation);
    w.ApplyBodyType(*slot);  // the new shape's mass properties
    if (joins) w.QueueAdd(*slot);
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.type == type) return;
    // Rejects values cast from outside the enum: the switches in ApplyBodyType and AddToWorld have
    // no default case.
    if (type != BodyType::Static && type != BodyType::Kinematic && type != BodyType::Dynamic) {
        spdlog::warn("physics: body {} given an unknown body type", slot->desc.userId);
        return;
    }
    slot->desc.type = type;
    // A body in the world is taken out and queued, so its new flags and mass reach Bullet when
    // FlushAdds puts it back.
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    if (slot->desc.type == BodyType::Static) {
        spdlog::warn("physics: body {} is static; SetKinematic ignored", slot->desc.userId);
        return;
    }
    SetBodyType(id, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.isTrigger == isTrigger) return;
    slot->desc.isTrigger = isTrigger;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.layer == layer) return;
    // The layer is used as a shift count and as an index into the layer matrix, so an out-of-range
    // value must not reach the slot.
    if (!ValidLayer(layer)) {
        spdlog::warn("physics: body {} given layer {} outside 0..{}; ignored", slot->desc.userId,
                     layer, kLayerCount - 1);
        return;
    }
    slot->desc.layer = layer;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.useGravity == useGravity) return;
    slot->desc.useGravity = useGravity;
    // Gravity plays no part in pairing, so the body can stay in the world. It is woken because a
    // sleeping body would otherwise hang in place or keep resting.
    impl_->ApplyBodyType(*slot);
    if (slot->inWorld && slot->desc.type == BodyType::Dynamic) slot->body->activate(true);
}

void PhysicsWorld::SetDetectCollisions(BodyId id, bool detect) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.detectCollisions == detect) return;
    slot->desc.detectCollisions = detect;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    // Written as a negated test so that NaN, which fails every comparison, is refused too.
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        spdlog::warn("physics: body {} given mass {}; ignored", slot->desc.userId, mass);
        return;
    }
    slot->desc.mass = mass;
    // Static and kinematic bodies just store the mass; ApplyBodyType uses it if they turn dynamic.
    if (slot->desc.type == BodyType::Dynamic) impl_->ApplyMass(*slot);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    // NaN and infinities become 0, and 1.7 becomes 1. Damping lives only in the Bullet body, so
    // GetDesc does not report it.
    const auto clamp01 = [](float v) {
        return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    };
    slot->body->setDamping(clamp01(linear), clamp01(angular));
}

BodyDesc PhysicsWorld::GetDesc(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot ? slot->desc : BodyDesc{};
}

void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    // The queue entry, if there is one, stays. ApplyQueuedMoves then finds no target and falls
    // back to the current pose, which is the one set here.
    slot->hasTargetPosition = slot->hasTargetRotation = false;
    impl_->Teleport(*slot, CleanPosition(position, slot->desc.userId),
                    CleanRotation(rotation, slot->desc.userId));
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot ? impl_->PoseOf(*slot) : Pose{};
}

void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    slot->targetPosition = CleanPosition(position, slot->desc.userId);
    // Position and rotation share one queue entry, and a part with no target keeps its current
    // value. A later call before the step overwrites the target.
    slot->hasTargetPosition = true;
    impl_->QueueMove(*slot);
}

void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
    BodySlot* slot = impl_->Find(id);
    if (!slot) return;
    slot->targetRotation = CleanRotation(rotation, slot->desc.userId);
    slot->hasTargetRotation = true;
    impl_->QueueMove(*slot);
}

glm::vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot ? ToGlm(slot->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    BodySlot* slot = impl_->Find(id);
    // Kinematic velocities come from the queued moves, so a value set here would not belong to any
    // motion.
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(velocity)) return;
    slot->body->setLinearVelocity(ToBt(velocity));
    slot->body->activate(true);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot ? ToGlm(slot->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(velocity)) return;
    slot->body->setAngularVelocity(ToBt(velocity));
    slot->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    BodySlot* slot = impl_->Find(id);
    // Refusing disabled bodies keeps forces from piling up until they are enabled again.
    if (!slot || !slot->enabled || slot->desc.type != BodyType::Dynamic || !IsFinite(force)) {
        return;
    }
    btRigidBody& body = *slot->body;
    const btVector3 f = ToBt(force);
    // For a vector of length 10, a 2 kg body and a 0.02 s step, ignoring damping: Force adds 0.1
    // m/s, Acceleration 0.2, Impulse 5 and VelocityChange 10.
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            if (body.getInvMass() > 0) body.applyCentralForce(f / body.getInvMass());
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body.setLinearVelocity(body.getLinearVelocity() + f);
            break;
    }
    body.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, glm::vec3 torque, ForceMode mode) {
    BodySlot* slot = impl_->Find(id);
    if (!slot || !slot->enabled || slot->desc.type != BodyType::Dynamic || !IsFinite(torque)) {
        return;
    }
    btRigidBody& body = *slot->body;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force:
            body.applyTorque(t);
            break;
        case ForceMode::Acceleration: {
            // torque = I * alpha, done in the body's principal axes where I is diagonal; an
            // axis with infinite inertia (inverse 0) cannot be accelerated.
            const btMatrix3x3& basis = body.getWorldTransform().getBasis();
            // A rotation's transpose is its inverse, so this turns the world vector into body
            // axes; multiplying by basis below turns the result back.
            const btVector3 local = basis.transpose() * t;
            const btVector3& inv = body.getInvInertiaDiagLocal();
            btVector3 scaled(0, 0, 0);
            for (int axis = 0; axis < 3; ++axis) {
                // Dividing by the inverse inertia multiplies by the inertia: with inverse 0.5,
                // asking for 3 rad/s² gives a torque of 6 N·m.
                if (inv[axis] > 0) scaled[axis] = local[axis] / inv[axis];
            }
            body.applyTorque(basis * scaled);
            break;
        }
        case ForceMode::Impulse:
            body.applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            body.setAngularVelocity(body.getAngularVelocity() + t);
            break;
    }
    body.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodySlot* slot = impl_->Find(id);
    return slot && slot->desc.type == BodyType::Dynamic &&
           slot->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    Impl& w = *impl_;
    if (!IsFinite(gravity)) {
        spdlog::warn("physics: non-finite gravity ignored");
        return;
    }
    // ApplyMass reads this copy, so bodies that join or change mass later get the new gravity as
    // well.
    w.gravity = gravity;
    w.world.setGravity(ToBt(gravity));
    // Bullet only updates awake bodies; sleeping ones would wake with the old gravity.
    for (BodySlot& slot : w.slots) {
        if (slot.alive && slot.desc.type == BodyType::Dynamic && slot.desc.useGravity) {
            slot.body->setGravity(ToBt(gravity));
            if (slot.inWorld) slot.body->activate(true);
        }
    }
}

glm::vec3 PhysicsWorld::Gravity() const {
    return impl_->gravity;
}

void PhysicsWorld::SetLayerCollision(int a, int b, bool collides) {
    Impl& w = *impl_;
    if (!ValidLayer(a) || !ValidLayer(b)) {
        spdlog::warn("physics: SetLayerCollision({}, {}) outside 0..{}; ignored", a, b,
                     kLayerCount - 1);
        return;
    }
    // Testing one direction is enough because both halves of the matrix are written together.
    // Returning early also spares the bodies on layer a a needless reinsertion.
    if (LayersCollide(a, b) == collides) return;
    if (collides) {
        // For layers 2 and 5 this sets bit 5 of row 2 and bit 2 of row 5. The unsigned 1u keeps a
        // shift by 31 well defined.
        w.layers[a] |= 1u << b;
        w.layers[b] |= 1u << a;
    } else {
        w.layers[a] &= ~(1u << b);
        w.layers[b] &= ~(1u << a);
    }
    // Every pair that changes has a body on layer a: re-testing those finds them all.
    for (BodySlot& slot : w.slots) {
        if (slot.alive && slot.desc.layer == a) w.Reinsert(slot);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return ((impl_->layers[a] >> b) & 1u) != 0;
}

void PhysicsWorld::FlushPendingBodies() {
    // Adds come first so that the broadphase passes see the new bodies. Step does not settle the
    // tree itself, so a level that skips this call spreads that work over its first steps.
    impl_->FlushAdds();
    impl_->SettleBroadphase();
    bullet_storage::TopUp();
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        spdlog::warn("physics: Step({}) ignored; the step length must be positive", dt);
        return;
    }
    // Bodies join before moves are applied, so one created and moved before the same step is
    // already in the world when Teleport refreshes its bounds.
    w.FlushAdds();
    w.ApplyQueuedMoves();
    // maxSubSteps = 0 makes Bullet run exactly one step of dt.
    w.world.stepSimulation(dt, 0, dt);
    // Reads the trigger touches and contact manifolds this step left behind, so it has to follow
    // the simulation.
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

}  // namespace em
