#include "platform/physics/world_state.h"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/physics/body_shapes.h"
#include "platform/physics/bullet_storage.h"

namespace em {

namespace {

// A solid pair starts touching when a contact point is closer than this, m. The solver parks
// resting bodies at a gap of about zero, on either side, so a strict "< 0" could miss a body
// that landed softly; a millimetre is well inside Bullet's 2 cm contact threshold.
constexpr float kSolidTouchSlop = 0.001f;

float ClosestDistance(const btPersistentManifold& m) {
    float closest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < m.getNumContacts(); ++i) {
        closest = std::min(closest, m.getContactPoint(i).getDistance());
    }
    return closest;
}

}  // namespace

// -----------------------------------------------------------------------------------------
// Pairing
// -----------------------------------------------------------------------------------------

bool ShouldPair(const BodyDesc& a, const BodyDesc& b, const LayerMatrix& layers) {
    if (!a.detectCollisions || !b.detectCollisions) return false;
    if (((layers[a.layer] >> b.layer) & 1u) == 0) return false;
    if (a.isTrigger && b.isTrigger) return false;
    if (a.isTrigger || b.isTrigger) {
        return a.type != BodyType::Static || b.type != BodyType::Static;
    }
    return a.type == BodyType::Dynamic || b.type == BodyType::Dynamic;
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
    const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
    return ShouldPair(slots_[a->getUserIndex()].desc, slots_[b->getUserIndex()].desc, layers_);
}

btTransform BodyTransform(glm::vec3 position, glm::quat rotation, glm::vec3 offset) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * offset));
}

// -----------------------------------------------------------------------------------------
// Bodies in and out of Bullet's world
// -----------------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
    layers.fill(kAllLayers);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Static bodies never move by themselves; SetPose refreshes their bounds directly.
    world.setForceUpdateAllAabbs(false);
    // The step's events are written over this list: room for what the tracker has room for.
    events.reserve(ContactTracker::kRoomForEvents);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches every body it holds when it is destroyed: take them out first.
    for (JointSlot& joint : joints) {
        if (joint.inWorld) world.removeConstraint(joint.constraint.get());
        joint.inWorld = false;
    }
    for (BodySlot& slot : slots) {
        if (slot.inWorld) RemoveFromWorld(slot);
    }
}

BodySlot* PhysicsWorld::Impl::Find(BodyId id) {
    if (id.generation == 0 || id.index >= slots.size()) return nullptr;
    BodySlot& slot = slots[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

void PhysicsWorld::Impl::ApplyMass(BodySlot& slot) {
    btRigidBody& body = *slot.body;
    btVector3 inertia(0, 0, 0);
    slot.shape->calculateLocalInertia(slot.desc.mass, inertia);
    body.setMassProps(slot.desc.mass, inertia);
    body.updateInertiaTensor();
    // Bullet stores gravity as a force: it has to be recomputed for the new mass.
    body.setGravity(slot.desc.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::ApplyBodyType(BodySlot& slot) {
    btRigidBody& body = *slot.body;
    const BodyDesc& d = slot.desc;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (d.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    int bodyFlags = body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY;
    if (!d.useGravity || d.type != BodyType::Dynamic) bodyFlags |= BT_DISABLE_WORLD_GRAVITY;
    body.setFlags(bodyFlags);

    switch (d.type) {
        case BodyType::Static:
            body.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_STATIC_OBJECT;
            break;
        case BodyType::Kinematic:
            // Bullet's own recipe leaves CF_STATIC_OBJECT set on kinematic bodies too, which
            // would keep them out of the world's list of moving bodies: clear it.
            body.setMassProps(0, btVector3(0, 0, 0));
            flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
            break;
        case BodyType::Dynamic:
            break;
    }
    body.setCollisionFlags(flags);
    if (d.type == BodyType::Dynamic) {
        ApplyMass(slot);
    } else {
        body.updateInertiaTensor();
        body.setGravity(btVector3(0, 0, 0));
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::AddToWorld(BodySlot& slot) {
    btRigidBody& body = *slot.body;
    ApplyBodyType(slot);
    // The pair filter decides; group and mask mirror the layer matrix for Bullet's own
    // queries that do not go through it.
    world.addRigidBody(&body, static_cast<int>(1u << slot.desc.layer),
                       static_cast<int>(layers[slot.desc.layer]));
    switch (slot.desc.type) {
        case BodyType::Static:
            // The lean island manager never visits static bodies: give them the marks
            // Bullet's full pass would (no island, no solver body).
            body.setIslandTag(-1);
            body.setCompanionId(-2);
            break;
        case BodyType::Kinematic:
            // A sleeping kinematic body is never tested against anything.
            body.forceActivationState(DISABLE_DEACTIVATION);
            break;
        case BodyType::Dynamic:
            body.forceActivationState(ACTIVE_TAG);
            body.setDeactivationTime(0);
            break;
    }
    slot.inWorld = true;
}

void PhysicsWorld::Impl::RemoveFromWorld(BodySlot& slot) {
    if (!joints.empty()) RemoveJointsOf(slot);
    world.removeRigidBody(slot.body.get());
    slot.inWorld = false;
}

void PhysicsWorld::Impl::QueueAdd(BodySlot& slot) {
    if (slot.addQueued || slot.inWorld) return;
    slot.addQueued = true;
    queuedAdds.push_back(IdOf(slot));
}

// Bodies join the world in bit-reversed queue order. Bullet's bounding-volume tree never
// rebalances on insertion: gates created one after another along the track would grow it
// into a chain as deep as the track is long, making both loading and every query that walks
// it cost in proportion to the number of gates. Midpoints first keeps it about log2(n) deep.
constexpr size_t kLoadBatch = 16;

void PhysicsWorld::Impl::FlushAdds() {
    const size_t count = queuedAdds.size();
    if (count == 0) return;
    int bits = 0;
    while ((size_t{1} << bits) < count)
        ++bits;
    for (size_t i = 0; i < (size_t{1} << bits); ++i) {
        size_t j = 0;
        for (int b = 0; b < bits; ++b)
            j |= ((i >> b) & 1u) << (bits - 1 - b);
        if (j >= count) continue;
        BodySlot* slot = Find(queuedAdds[j]);
        if (!slot || !slot->addQueued) continue;
        slot->addQueued = false;
        if (slot->enabled && !slot->inWorld) AddToWorld(*slot);
    }
    queuedAdds.clear();
    if (!joints.empty()) AddReadyJoints();
    // A level's bodies have joined: keep spare storage for those that join or meet in play.
    if (count >= kLoadBatch) bullet_storage::TopUp();
}

// Bullet's broadphase keeps a new body in its tree of moving bodies until two of its passes
// have seen it still; only then does it move it to the tree of resting ones, which it then
// rebalances a few leaves per pass for about a hundred passes. For a level that loads
// thousands of gates, all of that would land in its first timed steps. Two passes now file
// every body that has not moved (a moving one returns to the moving tree at its first move, as
// it would at any stop), and the resting tree is rebuilt top down, which also makes a tree
// that the runner's queries walk faster than the gradual rebalancing does. Bullet's default
// threshold (subtrees up to 128 leaves built bottom up, cubic in their leaves) cost 13 ms at
// 2,000 gates; at 8 the rebuild takes well under a millisecond.
constexpr int kBottomUpLeaves = 8;

void PhysicsWorld::Impl::SettleBroadphase() {
    for (int i = 0; i < btDbvtBroadphase::STAGECOUNT; ++i)
        broadphase.calculateOverlappingPairs(&dispatcher);
    btDbvt& resting = broadphase.m_sets[btDbvtBroadphase::FIXED_SET];
    resting.optimizeTopDown(kBottomUpLeaves);
    broadphase.m_fixedleft = 0;
}

void PhysicsWorld::Impl::Reinsert(BodySlot& slot) {
    // Bullet caches pairs and their algorithms per shape and filter: removing and adding the
    // body is the one way to have all of them found again.
    if (!slot.inWorld) {
        ApplyBodyType(slot);  // out of the world: settings only, it joins later
        return;
    }
    RemoveFromWorld(slot);
    QueueAdd(slot);
}

Pose PhysicsWorld::Impl::PoseOf(const BodySlot& slot) const {
    const btTransform& t = slot.body->getWorldTransform();
    Pose pose;
    pose.rotation = ToGlm(t.getRotation());
    pose.position = ToGlm(t.getOrigin()) - pose.rotation * slot.offset;
    return pose;
}

void PhysicsWorld::Impl::Teleport(BodySlot& slot, glm::vec3 position, glm::quat rotation) {
    btRigidBody& body = *slot.body;
    const btTransform t = BodyTransform(position, rotation, slot.offset);
    if (slot.desc.type == BodyType::Dynamic) {
        body.setCenterOfMassTransform(t);
        body.activate(true);
    } else {
        // Both transforms: a kinematic body derives its velocity from the difference.
        body.setWorldTransform(t);
        body.setInterpolationWorldTransform(t);
    }
    if (slot.inWorld) world.updateSingleAabb(&body);
}

void PhysicsWorld::Impl::QueueMove(BodySlot& slot) {
    if (slot.moveQueued) return;
    slot.moveQueued = true;
    queuedMoves.push_back(IdOf(slot));
}

void PhysicsWorld::Impl::ApplyQueuedMoves() {
    for (BodyId id : queuedMoves) {
        BodySlot* slot = Find(id);
        if (!slot || !slot->moveQueued) continue;
        const Pose current = PoseOf(*slot);
        const glm::vec3 position =
            slot->hasTargetPosition ? slot->targetPosition : current.position;
        const glm::quat rotation =
            slot->hasTargetRotation ? slot->targetRotation : current.rotation;
        slot->moveQueued = slot->hasTargetPosition = slot->hasTargetRotation = false;
        if (slot->desc.type == BodyType::Kinematic) {
            // Only the world transform: the step computes the velocity from the
            // interpolation transform (where it was) to this one (where it goes).
            slot->body->setWorldTransform(BodyTransform(position, rotation, slot->offset));
        } else {
            Teleport(*slot, position, rotation);
        }
    }
    queuedMoves.clear();
}

void PhysicsWorld::Impl::CollectEvents() {
    contacts.BeginStep();
    const btAlignedObjectArray<TunedDispatcher::Touch>& touches = dispatcher.TriggerTouches();
    for (int i = 0; i < touches.size(); ++i) {
        const BodySlot& a = SlotOf(touches[i].a);
        const BodySlot& b = SlotOf(touches[i].b);
        const BodySlot& trigger = a.desc.isTrigger ? a : b;
        const BodySlot& other = a.desc.isTrigger ? b : a;
        contacts.AddTriggerTouch(
            {trigger.serial, other.serial, trigger.desc.userId, other.desc.userId});
    }
    dispatcher.ClearTriggerTouches();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        if (m->getNumContacts() == 0) continue;  // trigger pairs leave theirs empty
        const BodySlot& a = SlotOf(m->getBody0());
        const BodySlot& b = SlotOf(m->getBody1());
        contacts.AddSolidContact({a.serial, b.serial, a.desc.userId, b.desc.userId},
                                 ClosestDistance(*m) < kSolidTouchSlop);
    }
    contacts.FinishStep(events);
}

}  // namespace em
