#pragma once
// What PhysicsWorld keeps: Bullet's objects, the body table, the layer matrix and the event
// state. Private to src/platform/physics/ (it pulls in Bullet).

#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/physics/bullet_world.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_world.h"

namespace em {

/// Gravity of a new world, m/s².
inline const glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

/// Bit b of row a is set when layers a and b pair; kept symmetric.
using LayerMatrix = std::array<uint32_t, kLayerCount>;

/// One entry of the body table; the Bullet body's user index is the entry's index.
struct BodySlot {
    std::unique_ptr<btRigidBody> body;        ///< owned; null once destroyed
    std::unique_ptr<btCollisionShape> shape;  ///< owned, used by `body`
    BodyDesc desc;                            ///< current settings, cleaned
    glm::vec3 offset{0.0f};  ///< shape centre in the body frame, m (see BuiltShape)
    uint64_t serial = 0;     ///< creation order, never reused: the order of events
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;
    bool inWorld = false;    ///< in Bullet's world now
    bool addQueued = false;  ///< joins Bullet's world at the next Step or ray cast
    bool moveQueued = false;
    bool hasTargetPosition = false;
    bool hasTargetRotation = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// One entry of the joint table.
struct JointSlot {
    std::unique_ptr<btTypedConstraint> constraint;  ///< null once destroyed
    BodyId a;
    BodyId b;
    uint32_t generation = 1;
    bool alive = false;
    bool inWorld = false;
};

/// The pairing rules listed in physics_world.h, for two bodies' current settings.
bool ShouldPair(const BodyDesc& a, const BodyDesc& b, const LayerMatrix& layers);

/// Bullet's transform for a body whose origin has this pose: the shape centre, `offset` in the
/// body frame, is where Bullet's body sits.
btTransform BodyTransform(glm::vec3 position, glm::quat rotation, glm::vec3 offset);

/// Broadphase filter: pairs that fail here never get a manifold, so they cost nothing later.
class PairFilter final : public btOverlapFilterCallback {
  public:
    /// Both must outlive the filter.
    PairFilter(const std::vector<BodySlot>& slots, const LayerMatrix& layers)
        : slots_(slots), layers_(layers) {}

    /// Called by Bullet when two bounding boxes start to overlap.
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;

  private:
    const std::vector<BodySlot>& slots_;
    const LayerMatrix& layers_;
};

/// Everything behind PhysicsWorld. Bodies join Bullet's world through the add queue (see
/// FlushAdds); removing is immediate.
struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    /// The live body `id` names, or nullptr.
    BodySlot* Find(BodyId id);
    /// The entry behind one of our Bullet bodies.
    const BodySlot& SlotOf(const btCollisionObject* object) const {
        return slots[object->getUserIndex()];
    }
    /// The id of a live entry.
    BodyId IdOf(const BodySlot& slot) const {
        return BodyId{static_cast<uint32_t>(&slot - slots.data()), slot.generation};
    }

    /// Writes type, trigger flag, mass and gravity from `slot.desc` into the Bullet body.
    void ApplyBodyType(BodySlot& slot);
    /// Mass and inertia of a dynamic body from its desc and shape.
    void ApplyMass(BodySlot& slot);
    /// Puts the body into Bullet's world now; only FlushAdds calls it.
    void AddToWorld(BodySlot& slot);
    /// Takes the body out of Bullet's world; its pairs and manifolds go with it.
    void RemoveFromWorld(BodySlot& slot);
    /// The body joins Bullet's world at the next FlushAdds.
    void QueueAdd(BodySlot& slot);
    /// Adds every queued body, in an order that keeps the broadphase tree shallow.
    void FlushAdds();
    /// Files the bodies just added among the broadphase's resting ones and rebuilds that
    /// tree now, at a load, instead of over the first steps (see the .cpp).
    void SettleBroadphase();
    /// Out and back in (queued), so every pair of the body is found again under new settings.
    void Reinsert(BodySlot& slot);
    /// Pose of the body's origin (not of its shape centre).
    Pose PoseOf(const BodySlot& slot) const;
    /// Moves the body's origin at once, with no implied velocity.
    void Teleport(BodySlot& slot, glm::vec3 position, glm::quat rotation);
    /// Notes that the slot has a MovePosition / MoveRotation target for the next step.
    void QueueMove(BodySlot& slot);
    /// Applies the targets noted by QueueMove; called at the start of a step.
    void ApplyQueuedMoves();
    /// The live joint `id` names, or nullptr.
    JointSlot* FindJoint(JointId id);
    /// Takes the joints of a body out of Bullet's world (the body is leaving it).
    void RemoveJointsOf(const BodySlot& slot);
    /// Destroys every joint of a body (the body is being destroyed).
    void DestroyJointsOf(const BodySlot& slot);
    /// Puts each joint whose two bodies are in Bullet's world into it.
    void AddReadyJoints();
    void DestroyJointSlot(JointSlot& joint);
    /// Reads Bullet's manifolds after a step and fills `events`.
    void CollectEvents();
    /// Ray end points and length (m) for a query; false for a ray that cannot hit anything.
    bool PrepareRay(glm::vec3 origin, glm::vec3 direction, float maxDistance, btVector3& from,
                    btVector3& to, float& length) const;

    // Declaration order is construction order: Bullet's objects refer to the ones above.
    btDefaultCollisionConfiguration configuration;
    TunedDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    LeanDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<BodySlot> slots;
    std::vector<uint32_t> freeSlots;
    LayerMatrix layers;
    PairFilter filter{slots, layers};
    uint64_t nextSerial = 1;
    size_t liveBodies = 0;
    glm::vec3 gravity = kDefaultGravity;

    std::vector<JointSlot> joints;  // after `slots`: constraints go before their bodies
    std::vector<uint32_t> freeJoints;
    size_t liveJoints = 0;

    std::vector<BodyId> queuedAdds;
    std::vector<BodyId> queuedMoves;
    ContactTracker contacts;
    std::vector<ContactEvent> events;
};

}  // namespace em
