#include "platform/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/physics/bullet_world.h"

namespace em {

namespace {

// -----------------------------------------------------------------------------------------
// Constants
// -----------------------------------------------------------------------------------------

// Smallest shape dimension accepted, m. Below a millimetre Bullet's margins and GJK lose
// precision, and nothing in the game is that small.
constexpr float kMinShapeSize = 0.001f;

// Longest ray, m. A ray's end point is origin + direction * length in floats; ten kilometres
// keeps hit distances good to about a millimetre and is far beyond any level.
constexpr float kMaxRayLength = 10000.0f;

// A solid pair starts touching when a contact point is closer than this, m. The solver parks
// resting bodies at a gap of about zero, on either side, so a strict "< 0" could miss a body
// that landed softly; a millimetre is well inside Bullet's 2 cm contact threshold.
constexpr float kSolidTouchSlop = 0.001f;

// Collision margin of boxes, m: how much Bullet rounds their edges and corners.
constexpr float kBoxMargin = 0.001f;

const glm::vec3 kDefaultGravity{0.0f, -9.81f, 0.0f};

// -----------------------------------------------------------------------------------------
// Conversions and checks
// -----------------------------------------------------------------------------------------

btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

// A usable unit quaternion: a zero or broken rotation reads as identity.
glm::quat CleanRotation(glm::quat q, uint64_t userId) {
    const float length = IsFinite(q) ? glm::length(q) : 0.0f;
    if (length < 1e-6f) {
        spdlog::warn("physics: body {} got an invalid rotation; using identity", userId);
        return {1.0f, 0.0f, 0.0f, 0.0f};
    }
    return q / length;
}

glm::vec3 CleanPosition(glm::vec3 p, uint64_t userId) {
    if (IsFinite(p)) return p;
    spdlog::warn("physics: body {} got a non-finite position; using the origin", userId);
    return glm::vec3(0.0f);
}

float CleanSize(float value, float fallback, const char* what, uint64_t userId) {
    if (!std::isfinite(value)) {
        spdlog::warn("physics: body {} has a non-finite {}; using {}", userId, what, fallback);
        return fallback;
    }
    value = std::fabs(value);
    if (value < kMinShapeSize) {
        spdlog::warn("physics: body {} has {} {} below {} m; using {} m", userId, what, value,
                     kMinShapeSize, kMinShapeSize);
        return kMinShapeSize;
    }
    return value;
}

// Copies `in` with every bad value logged and replaced, so the rest of the code can trust it.
BodyDesc CleanDesc(const BodyDesc& in) {
    BodyDesc d = in;
    const uint64_t id = d.userId;
    if (d.shape != ShapeKind::Box && d.shape != ShapeKind::Sphere &&
        d.shape != ShapeKind::Capsule) {
        spdlog::warn("physics: body {} has an unknown shape kind; using a box", id);
        d.shape = ShapeKind::Box;
    }
    if (d.type != BodyType::Static && d.type != BodyType::Kinematic &&
        d.type != BodyType::Dynamic) {
        spdlog::warn("physics: body {} has an unknown body type; using static", id);
        d.type = BodyType::Static;
    }
    if (!IsFinite(d.center)) {
        spdlog::warn("physics: body {} has a non-finite center; using (0,0,0)", id);
        d.center = glm::vec3(0.0f);
    }
    if (!IsFinite(d.scale)) {
        spdlog::warn("physics: body {} has a non-finite scale; using (1,1,1)", id);
        d.scale = glm::vec3(1.0f);
    }
    // Only the sizes the shape uses are checked: a box's radius is meaningless.
    if (d.shape == ShapeKind::Box) {
        d.halfExtents.x = CleanSize(d.halfExtents.x, 0.5f, "half extent x", id);
        d.halfExtents.y = CleanSize(d.halfExtents.y, 0.5f, "half extent y", id);
        d.halfExtents.z = CleanSize(d.halfExtents.z, 0.5f, "half extent z", id);
    } else {
        d.radius = CleanSize(d.radius, 0.5f, "radius", id);
    }
    if (d.shape == ShapeKind::Capsule) {
        d.height = CleanSize(d.height, 2.0f, "height", id);
        if (d.capsuleAxis < 0 || d.capsuleAxis > 2) {
            spdlog::warn("physics: body {} has capsule axis {}; using 1 (Y)", id, d.capsuleAxis);
            d.capsuleAxis = 1;
        }
    }
    if (!(d.mass > 0.0f) || !std::isfinite(d.mass)) {
        if (d.type == BodyType::Dynamic) {
            spdlog::warn("physics: body {} has mass {}; using 1 kg", id, d.mass);
        }
        d.mass = 1.0f;
    }
    if (!ValidLayer(d.layer)) {
        spdlog::warn("physics: body {} has layer {} outside 0..{}; using 0", id, d.layer,
                     kLayerCount - 1);
        d.layer = 0;
    }
    return d;
}

// -----------------------------------------------------------------------------------------
// Shapes
// -----------------------------------------------------------------------------------------

struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 offset{0.0f};  // shape centre in the body's frame, scaled, m
};

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

// Scale is baked into the dimensions rather than set as Bullet local scaling: spheres and
// capsules cannot scale unevenly, and baked sizes keep the collision margins right.
BuiltShape BuildShape(const BodyDesc& d) {
    BuiltShape out;
    out.offset = d.center * d.scale;
    const glm::vec3 s = glm::abs(d.scale);
    switch (d.shape) {
        case ShapeKind::Box: {
            const glm::vec3 he = glm::max(d.halfExtents * s, glm::vec3(kMinShapeSize));
            auto box = std::make_unique<btBoxShape>(ToBt(he));
            // Bullet rounds a box's edges by its margin (4 cm by default), which moves a
            // gate's edge by centimetres. Box-box pairs have their own exact test and the other
            // shapes carry their radius as margin, so a thin margin costs no robustness.
            const float thinnest = std::min(he.x, std::min(he.y, he.z));
            box->setMargin(std::min(kBoxMargin, 0.1f * thinnest));
            out.shape = std::move(box);
            break;
        }
        case ShapeKind::Sphere: {
            const float r = std::max(d.radius * std::max(s.x, std::max(s.y, s.z)), kMinShapeSize);
            out.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ShapeKind::Capsule: {
            // The radius follows the larger of the two cross axes, the length the long axis.
            const int axis = d.capsuleAxis;
            const float crossScale = axis == 0   ? MaxAbs(s.y, s.z)
                                     : axis == 1 ? MaxAbs(s.x, s.z)
                                                 : MaxAbs(s.x, s.y);
            const float r = std::max(d.radius * crossScale, kMinShapeSize);
            const float total = d.height * s[axis];
            // Bullet's height is the distance between the cap centres.
            const float between = std::max(total - 2.0f * r, 0.0f);
            if (axis == 0) {
                out.shape = std::make_unique<btCapsuleShapeX>(r, between);
            } else if (axis == 1) {
                out.shape = std::make_unique<btCapsuleShape>(r, between);
            } else {
                out.shape = std::make_unique<btCapsuleShapeZ>(r, between);
            }
            break;
        }
    }
    return out;
}

btTransform BodyTransform(glm::vec3 position, glm::quat rotation, glm::vec3 offset) {
    return btTransform(ToBt(rotation), ToBt(position + rotation * offset));
}

// -----------------------------------------------------------------------------------------
// Bodies and pairs
// -----------------------------------------------------------------------------------------

using LayerMatrix = std::array<uint32_t, kLayerCount>;  // bit b of row a: layers a, b pair

struct Slot {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCollisionShape> shape;
    BodyDesc desc;
    glm::vec3 offset{0.0f};  // see BuiltShape
    uint64_t serial = 0;     // creation order, never reused: the order of events
    uint32_t generation = 1;
    bool alive = false;
    bool enabled = true;
    bool inWorld = false;
    bool moveQueued = false;
    bool hasTargetPosition = false;
    bool hasTargetRotation = false;
    glm::vec3 targetPosition{0.0f};
    glm::quat targetRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

bool ShouldPair(const BodyDesc& a, const BodyDesc& b, const LayerMatrix& layers) {
    if (!a.detectCollisions || !b.detectCollisions) return false;
    if (((layers[a.layer] >> b.layer) & 1u) == 0) return false;
    if (a.isTrigger && b.isTrigger) return false;
    if (a.isTrigger || b.isTrigger) {
        return a.type != BodyType::Static || b.type != BodyType::Static;
    }
    return a.type == BodyType::Dynamic || b.type == BodyType::Dynamic;
}

// Broadphase filter: pairs that fail here never get a manifold, so they cost nothing later.
class PairFilter final : public btOverlapFilterCallback {
  public:
    PairFilter(const std::vector<Slot>& slots, const LayerMatrix& layers)
        : slots_(slots), layers_(layers) {}

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        const auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        return ShouldPair(slots_[a->getUserIndex()].desc, slots_[b->getUserIndex()].desc, layers_);
    }

  private:
    const std::vector<Slot>& slots_;
    const LayerMatrix& layers_;
};

// A pair touching in this step. For trigger pairs "first" is the trigger; for solid pairs
// the earlier-created body.
struct Touch {
    uint64_t firstSerial = 0;
    uint64_t otherSerial = 0;
    uint64_t firstUser = 0;
    uint64_t otherUser = 0;
    bool penetrating = false;  // solid pairs: closer than kSolidTouchSlop this step

    bool SamePair(const Touch& o) const {
        return firstSerial == o.firstSerial && otherSerial == o.otherSerial;
    }
    bool operator<(const Touch& o) const {
        return firstSerial != o.firstSerial ? firstSerial < o.firstSerial
                                            : otherSerial < o.otherSerial;
    }
};

float ClosestDistance(const btPersistentManifold& m) {
    float closest = std::numeric_limits<float>::infinity();
    for (int i = 0; i < m.getNumContacts(); ++i) {
        closest = std::min(closest, m.getContactPoint(i).getDistance());
    }
    return closest;
}

// Sorts and merges entries for the same pair (a pair can own more than one manifold).
void SortUnique(std::vector<Touch>& touches) {
    std::sort(touches.begin(), touches.end());
    size_t out = 0;
    for (size_t i = 0; i < touches.size(); ++i) {
        if (out > 0 && touches[out - 1].SamePair(touches[i])) {
            touches[out - 1].penetrating |= touches[i].penetrating;
        } else {
            touches[out++] = touches[i];
        }
    }
    touches.resize(out);
}

// -----------------------------------------------------------------------------------------
// Ray casts
// -----------------------------------------------------------------------------------------

struct RayFilter : btCollisionWorld::RayResultCallback {
    RayFilter(const std::vector<Slot>& s, uint32_t mask, bool triggers)
        : slots(s), layerMask(mask), hitTriggers(triggers) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BodyDesc& d = slots[object->getUserIndex()].desc;
        return d.detectCollisions && ((layerMask >> d.layer) & 1u) != 0 &&
               (hitTriggers || !d.isTrigger);
    }

    const std::vector<Slot>& slots;
    uint32_t layerMask;
    bool hitTriggers;
};

btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return n.fuzzyZero() ? n : n.normalized();
}

struct ClosestRay final : RayFilter {
    using RayFilter::RayFilter;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = WorldNormal(r, inWorld);
        return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
};

struct AllRays final : RayFilter {
    AllRays(const std::vector<Slot>& s, uint32_t mask, bool triggers, std::vector<RaycastHit>& out,
            btVector3 from, btVector3 to, float length)
        : RayFilter(s, mask, triggers), hits(out), rayFrom(from), rayTo(to), rayLength(length) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        m_collisionObject = r.m_collisionObject;
        const Slot& slot = slots[r.m_collisionObject->getUserIndex()];
        RaycastHit hit;
        hit.userId = slot.desc.userId;
        hit.body =
            BodyId{static_cast<uint32_t>(r.m_collisionObject->getUserIndex()), slot.generation};
        hit.point = ToGlm(rayFrom.lerp(rayTo, r.m_hitFraction));
        hit.normal = ToGlm(WorldNormal(r, inWorld));
        hit.distance = r.m_hitFraction * rayLength;
        hits.push_back(hit);
        return m_closestHitFraction;  // stays 1: keep collecting farther hits
    }

    std::vector<RaycastHit>& hits;
    btVector3 rayFrom;
    btVector3 rayTo;
    float rayLength;
};

}  // namespace

// -----------------------------------------------------------------------------------------
// World state
// -----------------------------------------------------------------------------------------

struct PhysicsWorld::Impl {
    Impl();
    ~Impl();

    Slot* Find(BodyId id);
    const Slot& SlotOf(const btCollisionObject* object) const {
        return slots[object->getUserIndex()];
    }
    BodyId IdOf(const Slot& slot) const {
        return BodyId{static_cast<uint32_t>(&slot - slots.data()), slot.generation};
    }

    void ApplyBodyType(Slot& slot);
    void ApplyMass(Slot& slot);
    void AddToWorld(Slot& slot);
    void RemoveFromWorld(Slot& slot);
    void Reinsert(Slot& slot);
    Pose PoseOf(const Slot& slot) const;
    void Teleport(Slot& slot, glm::vec3 position, glm::quat rotation);
    void QueueMove(Slot& slot);
    void ApplyQueuedMoves();
    void CollectEvents();
    bool PrepareRay(glm::vec3 origin, glm::vec3 direction, float maxDistance, btVector3& from,
                    btVector3& to, float& length) const;

    // Declaration order is construction order: Bullet's objects refer to the ones above.
    btDefaultCollisionConfiguration configuration;
    TriggerAwareDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    LeanDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    std::vector<Slot> slots;
    std::vector<uint32_t> freeSlots;
    LayerMatrix layers;
    PairFilter filter{slots, layers};
    uint64_t nextSerial = 1;
    size_t liveBodies = 0;
    glm::vec3 gravity = kDefaultGravity;

    std::vector<BodyId> queuedMoves;
    std::vector<Touch> triggerTouches;      // this step
    std::vector<Touch> lastTriggerTouches;  // previous step
    std::vector<Touch> solidTouches;
    std::vector<Touch> lastSolidTouches;
    std::vector<ContactEvent> events;
    std::vector<ContactEvent> stays;
    std::vector<ContactEvent> exits;
    std::vector<ContactEvent> collisions;
};

PhysicsWorld::Impl::Impl() {
    layers.fill(kAllLayers);
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    world.setGravity(ToBt(gravity));
    // Static bodies never move by themselves; SetPose refreshes their bounds directly.
    world.setForceUpdateAllAabbs(false);
}

PhysicsWorld::Impl::~Impl() {
    // Bullet's world touches every body it holds when it is destroyed: take them out first.
    for (Slot& slot : slots) {
        if (slot.inWorld) RemoveFromWorld(slot);
    }
}

Slot* PhysicsWorld::Impl::Find(BodyId id) {
    if (id.generation == 0 || id.index >= slots.size()) return nullptr;
    Slot& slot = slots[id.index];
    return slot.alive && slot.generation == id.generation ? &slot : nullptr;
}

void PhysicsWorld::Impl::ApplyMass(Slot& slot) {
    btRigidBody& body = *slot.body;
    btVector3 inertia(0, 0, 0);
    slot.shape->calculateLocalInertia(slot.desc.mass, inertia);
    body.setMassProps(slot.desc.mass, inertia);
    body.updateInertiaTensor();
    // Bullet stores gravity as a force: it has to be recomputed for the new mass.
    body.setGravity(slot.desc.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
}

void PhysicsWorld::Impl::ApplyBodyType(Slot& slot) {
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

void PhysicsWorld::Impl::AddToWorld(Slot& slot) {
    btRigidBody& body = *slot.body;
    ApplyBodyType(slot);
    body.clearForces();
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

void PhysicsWorld::Impl::RemoveFromWorld(Slot& slot) {
    world.removeRigidBody(slot.body.get());
    slot.inWorld = false;
}

void PhysicsWorld::Impl::Reinsert(Slot& slot) {
    // Bullet caches pairs and their algorithms per shape and filter: removing and adding the
    // body is the one way to have all of them found again.
    if (!slot.inWorld) return;
    RemoveFromWorld(slot);
    AddToWorld(slot);
}

Pose PhysicsWorld::Impl::PoseOf(const Slot& slot) const {
    const btTransform& t = slot.body->getWorldTransform();
    Pose pose;
    pose.rotation = ToGlm(t.getRotation());
    pose.position = ToGlm(t.getOrigin()) - pose.rotation * slot.offset;
    return pose;
}

void PhysicsWorld::Impl::Teleport(Slot& slot, glm::vec3 position, glm::quat rotation) {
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

void PhysicsWorld::Impl::QueueMove(Slot& slot) {
    if (slot.moveQueued) return;
    slot.moveQueued = true;
    queuedMoves.push_back(IdOf(slot));
}

void PhysicsWorld::Impl::ApplyQueuedMoves() {
    for (BodyId id : queuedMoves) {
        Slot* slot = Find(id);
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
    triggerTouches.clear();
    solidTouches.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const Slot& a = SlotOf(m->getBody0());
        const Slot& b = SlotOf(m->getBody1());
        if (a.desc.isTrigger || b.desc.isTrigger) {
            if (ClosestDistance(*m) < 0.0f) {
                const Slot& trigger = a.desc.isTrigger ? a : b;
                const Slot& other = a.desc.isTrigger ? b : a;
                triggerTouches.push_back(
                    {trigger.serial, other.serial, trigger.desc.userId, other.desc.userId, true});
            }
            // Trigger points are never refreshed by a solver and go stale: start each step
            // from a clean manifold so an exit shows on the first step apart.
            dispatcher.clearManifold(m);
        } else if (m->getNumContacts() > 0) {
            const Slot& first = a.serial < b.serial ? a : b;
            const Slot& other = a.serial < b.serial ? b : a;
            solidTouches.push_back({first.serial, other.serial, first.desc.userId,
                                    other.desc.userId, ClosestDistance(*m) < kSolidTouchSlop});
        }
    }
    SortUnique(triggerTouches);
    SortUnique(solidTouches);

    events.clear();
    stays.clear();
    exits.clear();
    collisions.clear();

    // Both lists are sorted by pair: one merge walk gives enters, stays and exits in order.
    size_t i = 0, j = 0;
    const auto& now = triggerTouches;
    const auto& before = lastTriggerTouches;
    while (i < now.size() || j < before.size()) {
        if (j == before.size() || (i < now.size() && now[i] < before[j])) {
            events.push_back({ContactKind::TriggerEnter, now[i].firstUser, now[i].otherUser});
            ++i;
        } else if (i == now.size() || before[j] < now[i]) {
            exits.push_back({ContactKind::TriggerExit, before[j].firstUser, before[j].otherUser});
            ++j;
        } else {
            stays.push_back({ContactKind::TriggerStay, now[i].firstUser, now[i].otherUser});
            ++i;
            ++j;
        }
    }

    // A solid pair stays in contact while its manifold holds points (within Bullet's 2 cm
    // contact threshold), so a resting or sliding body does not flicker in and out; it
    // becomes a new contact only when it actually touches.
    size_t kept = 0;
    j = 0;
    for (const Touch& t : solidTouches) {
        while (j < lastSolidTouches.size() && lastSolidTouches[j] < t)
            ++j;
        const bool wasTouching = j < lastSolidTouches.size() && lastSolidTouches[j].SamePair(t);
        if (wasTouching || t.penetrating) {
            if (!wasTouching) {
                collisions.push_back({ContactKind::CollisionEnter, t.firstUser, t.otherUser});
            }
            solidTouches[kept++] = t;
        }
    }
    solidTouches.resize(kept);

    events.insert(events.end(), stays.begin(), stays.end());
    events.insert(events.end(), exits.begin(), exits.end());
    events.insert(events.end(), collisions.begin(), collisions.end());
    std::swap(triggerTouches, lastTriggerTouches);
    std::swap(solidTouches, lastSolidTouches);
}

bool PhysicsWorld::Impl::PrepareRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    btVector3& from, btVector3& to, float& length) const {
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        spdlog::warn("physics: ray cast with non-finite origin, direction or distance");
        return false;
    }
    const float dirLength = glm::length(direction);
    if (dirLength < 1e-12f) {
        spdlog::warn("physics: ray cast with a zero direction");
        return false;
    }
    if (!(maxDistance > 0.0f)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    to = ToBt(origin + direction * (length / dirLength));
    return true;
}

// -----------------------------------------------------------------------------------------
// PhysicsWorld
// -----------------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;
PhysicsWorld::PhysicsWorld(PhysicsWorld&&) noexcept = default;
PhysicsWorld& PhysicsWorld::operator=(PhysicsWorld&&) noexcept = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc, glm::vec3 position, glm::quat rotation) {
    Impl& w = *impl_;
    uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<uint32_t>(w.slots.size());
        w.slots.emplace_back();
    }
    Slot& slot = w.slots[index];
    slot.desc = CleanDesc(desc);
    slot.serial = w.nextSerial++;
    slot.alive = true;
    slot.enabled = true;
    slot.moveQueued = slot.hasTargetPosition = slot.hasTargetRotation = false;

    BuiltShape built = BuildShape(slot.desc);
    slot.shape = std::move(built.shape);
    slot.offset = built.offset;
    const glm::quat rot = CleanRotation(rotation, slot.desc.userId);
    const glm::vec3 pos = CleanPosition(position, slot.desc.userId);
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, slot.shape.get());
    info.m_startWorldTransform = BodyTransform(pos, rot, slot.offset);
    slot.body = std::make_unique<btRigidBody>(info);
    slot.body->setUserIndex(static_cast<int>(index));
    w.AddToWorld(slot);
    ++w.liveBodies;
    return BodyId{index, slot.generation};
}

void PhysicsWorld::DestroyBody(BodyId id) {
    Impl& w = *impl_;
    Slot* slot = w.Find(id);
    if (!slot) return;
    if (slot->inWorld) w.RemoveFromWorld(*slot);
    slot->body.reset();
    slot->shape.reset();
    slot->alive = false;
    slot->moveQueued = false;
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
    const Slot* slot = impl_->Find(id);
    return slot ? slot->desc.userId : 0;
}

void PhysicsWorld::SetEnabled(BodyId id, bool enabled) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->enabled == enabled) return;
    slot->enabled = enabled;
    if (enabled) {
        impl_->AddToWorld(*slot);
    } else {
        impl_->RemoveFromWorld(*slot);
    }
}

bool PhysicsWorld::IsEnabled(BodyId id) const {
    const Slot* slot = impl_->Find(id);
    return slot && slot->enabled;
}

void PhysicsWorld::SetShape(BodyId id, const BodyDesc& desc) {
    Impl& w = *impl_;
    Slot* slot = w.Find(id);
    if (!slot) return;
    BodyDesc next = slot->desc;
    next.shape = desc.shape;
    next.center = desc.center;
    next.halfExtents = desc.halfExtents;
    next.radius = desc.radius;
    next.height = desc.height;
    next.capsuleAxis = desc.capsuleAxis;
    next.scale = desc.scale;
    const Pose pose = w.PoseOf(*slot);
    const bool wasInWorld = slot->inWorld;
    if (wasInWorld) w.RemoveFromWorld(*slot);
    slot->desc = CleanDesc(next);
    BuiltShape built = BuildShape(slot->desc);
    slot->body->setCollisionShape(built.shape.get());
    slot->shape = std::move(built.shape);  // the old shape goes only once nothing uses it
    slot->offset = built.offset;
    w.Teleport(*slot, pose.position, pose.rotation);
    if (wasInWorld) w.AddToWorld(*slot);
}

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.type == type) return;
    if (type != BodyType::Static && type != BodyType::Kinematic && type != BodyType::Dynamic) {
        spdlog::warn("physics: body {} given an unknown body type", slot->desc.userId);
        return;
    }
    slot->desc.type = type;
    if (slot->inWorld) {
        impl_->Reinsert(*slot);
    }
}

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    if (slot->desc.type == BodyType::Static) {
        spdlog::warn("physics: body {} is static; SetKinematic ignored", slot->desc.userId);
        return;
    }
    SetBodyType(id, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
}

void PhysicsWorld::SetTrigger(BodyId id, bool isTrigger) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.isTrigger == isTrigger) return;
    slot->desc.isTrigger = isTrigger;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetLayer(BodyId id, int layer) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.layer == layer) return;
    if (!ValidLayer(layer)) {
        spdlog::warn("physics: body {} given layer {} outside 0..{}; ignored", slot->desc.userId,
                     layer, kLayerCount - 1);
        return;
    }
    slot->desc.layer = layer;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetUseGravity(BodyId id, bool useGravity) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.useGravity == useGravity) return;
    slot->desc.useGravity = useGravity;
    impl_->ApplyBodyType(*slot);
    if (slot->inWorld && slot->desc.type == BodyType::Dynamic) slot->body->activate(true);
}

void PhysicsWorld::SetDetectCollisions(BodyId id, bool detect) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.detectCollisions == detect) return;
    slot->desc.detectCollisions = detect;
    impl_->Reinsert(*slot);
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    if (!(mass > 0.0f) || !std::isfinite(mass)) {
        spdlog::warn("physics: body {} given mass {}; ignored", slot->desc.userId, mass);
        return;
    }
    slot->desc.mass = mass;
    if (slot->desc.type == BodyType::Dynamic) impl_->ApplyMass(*slot);
}

void PhysicsWorld::SetDamping(BodyId id, float linear, float angular) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    const auto clamp01 = [](float v) {
        return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
    };
    slot->body->setDamping(clamp01(linear), clamp01(angular));
}

BodyDesc PhysicsWorld::GetDesc(BodyId id) const {
    const Slot* slot = impl_->Find(id);
    return slot ? slot->desc : BodyDesc{};
}

void PhysicsWorld::SetPose(BodyId id, glm::vec3 position, glm::quat rotation) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    slot->hasTargetPosition = slot->hasTargetRotation = false;
    impl_->Teleport(*slot, CleanPosition(position, slot->desc.userId),
                    CleanRotation(rotation, slot->desc.userId));
}

Pose PhysicsWorld::GetPose(BodyId id) const {
    const Slot* slot = impl_->Find(id);
    return slot ? impl_->PoseOf(*slot) : Pose{};
}

void PhysicsWorld::MovePosition(BodyId id, glm::vec3 position) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    slot->targetPosition = CleanPosition(position, slot->desc.userId);
    slot->hasTargetPosition = true;
    impl_->QueueMove(*slot);
}

void PhysicsWorld::MoveRotation(BodyId id, glm::quat rotation) {
    Slot* slot = impl_->Find(id);
    if (!slot) return;
    slot->targetRotation = CleanRotation(rotation, slot->desc.userId);
    slot->hasTargetRotation = true;
    impl_->QueueMove(*slot);
}

glm::vec3 PhysicsWorld::GetLinearVelocity(BodyId id) const {
    const Slot* slot = impl_->Find(id);
    return slot ? ToGlm(slot->body->getLinearVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetLinearVelocity(BodyId id, glm::vec3 velocity) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(velocity)) return;
    slot->body->setLinearVelocity(ToBt(velocity));
    slot->body->activate(true);
}

glm::vec3 PhysicsWorld::GetAngularVelocity(BodyId id) const {
    const Slot* slot = impl_->Find(id);
    return slot ? ToGlm(slot->body->getAngularVelocity()) : glm::vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, glm::vec3 velocity) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(velocity)) return;
    slot->body->setAngularVelocity(ToBt(velocity));
    slot->body->activate(true);
}

void PhysicsWorld::AddForce(BodyId id, glm::vec3 force, ForceMode mode) {
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(force)) return;
    btRigidBody& body = *slot->body;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(f / body.getInvMass());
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
    Slot* slot = impl_->Find(id);
    if (!slot || slot->desc.type != BodyType::Dynamic || !IsFinite(torque)) return;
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
            const btVector3 local = basis.transpose() * t;
            const btVector3& inv = body.getInvInertiaDiagLocal();
            btVector3 scaled(0, 0, 0);
            for (int axis = 0; axis < 3; ++axis) {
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
    const Slot* slot = impl_->Find(id);
    return slot && slot->desc.type == BodyType::Dynamic &&
           slot->body->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::SetGravity(glm::vec3 gravity) {
    Impl& w = *impl_;
    if (!IsFinite(gravity)) {
        spdlog::warn("physics: non-finite gravity ignored");
        return;
    }
    w.gravity = gravity;
    w.world.setGravity(ToBt(gravity));
    // Bullet only updates awake bodies; sleeping ones would wake with the old gravity.
    for (Slot& slot : w.slots) {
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
    if (LayersCollide(a, b) == collides) return;
    if (collides) {
        w.layers[a] |= 1u << b;
        w.layers[b] |= 1u << a;
    } else {
        w.layers[a] &= ~(1u << b);
        w.layers[b] &= ~(1u << a);
    }
    // Every pair that changes has a body on layer a: re-testing those finds them all.
    for (Slot& slot : w.slots) {
        if (slot.alive && slot.desc.layer == a) w.Reinsert(slot);
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return ((impl_->layers[a] >> b) & 1u) != 0;
}

void PhysicsWorld::Step(float dt) {
    Impl& w = *impl_;
    if (!(dt > 0.0f) || !std::isfinite(dt)) {
        spdlog::warn("physics: Step({}) ignored; the step length must be positive", dt);
        return;
    }
    w.ApplyQueuedMoves();
    // maxSubSteps = 0 makes Bullet run exactly one step of dt.
    w.world.stepSimulation(dt, 0, dt);
    w.CollectEvents();
}

const std::vector<ContactEvent>& PhysicsWorld::Events() const {
    return impl_->events;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) const {
    const Impl& w = *impl_;
    btVector3 from, to;
    float length = 0.0f;
    if (!w.PrepareRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
    ClosestRay ray(w.slots, layerMask, hitTriggers);
    w.world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    const Slot& slot = w.SlotOf(ray.m_collisionObject);
    RaycastHit hit;
    hit.userId = slot.desc.userId;
    hit.body = w.IdOf(slot);
    hit.point = ToGlm(from.lerp(to, ray.m_closestHitFraction));
    hit.normal = ToGlm(ray.normal);
    hit.distance = ray.m_closestHitFraction * length;
    return hit;
}

size_t PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                uint32_t layerMask, bool hitTriggers,
                                std::vector<RaycastHit>& hits) const {
    const Impl& w = *impl_;
    hits.clear();
    btVector3 from, to;
    float length = 0.0f;
    if (!w.PrepareRay(origin, direction, maxDistance, from, to, length)) return 0;
    AllRays ray(w.slots, layerMask, hitTriggers, hits, from, to, length);
    w.world.rayTest(from, to, ray);
    std::sort(hits.begin(), hits.end(), [&w](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return w.slots[a.body.index].serial < w.slots[b.body.index].serial;
    });
    return hits.size();
}

}  // namespace em
