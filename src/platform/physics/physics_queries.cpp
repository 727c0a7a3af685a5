/*
 * Casts rays through Bullet's world and returns the nearest hit or all hits sorted by distance.
 * Both calls check and clamp the ray, flush pending adds, then run a Bullet callback that filters
 * bodies before their shapes are tested and records what is struck. A Bullet object's user index
 * must be its slot in the body table, since filter and results look bodies up by it. Hits arrive
 * as fractions of the clamped ray, from which point and distance are worked out.
 */
#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "platform/physics/body_shapes.h"
#include "platform/physics/world_state.h"

namespace em {

namespace {

// Longest ray, m. A ray's end point is origin + direction * length in floats; ten kilometres
// keeps hit distances good to about a millimetre and is far beyond any level.
constexpr float kMaxRayLength = 10000.0f;

struct RayFilter : btCollisionWorld::RayResultCallback {
    RayFilter(const std::vector<BodySlot>& s, uint32_t mask, bool triggers)
        : slots(s), layerMask(mask), hitTriggers(triggers) {}

    // Replaces Bullet's own group and mask test. Bit n of the mask admits layer n: mask 5 (binary
    // 101) admits layers 0 and 2 and rejects 1. The shift needs layers from 0 to 31.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const BodyDesc& d = slots[object->getUserIndex()].desc;
        return d.detectCollisions && ((layerMask >> d.layer) & 1u) != 0 &&
               (hitTriggers || !d.isTrigger);
    }

    const std::vector<BodySlot>& slots;
    uint32_t layerMask;
    bool hitTriggers;
};

// Some shapes report the normal in their own space; only the rotation is applied, as a direction
// has no position. A near-zero normal is returned as it is, since normalising would divide by
// almost nothing.
btVector3 WorldNormal(const btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) {
    btVector3 n = normalInWorldSpace
                      ? r.m_hitNormalLocal
                      : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return n.fuzzyZero() ? n : n.normalized();
}

struct ClosestRay final : RayFilter {
    using RayFilter::RayFilter;
    // Storing the fraction shortens the ray for the rest of the test, so Bullet passes over
    // anything farther and the last hit recorded is the nearest.
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = WorldNormal(r, inWorld);
        return r.m_hitFraction;
    }
    btVector3 normal{0, 0, 0};
};

struct AllRays final : RayFilter {
    AllRays(const std::vector<BodySlot>& s, uint32_t mask, bool triggers,
            std::vector<RaycastHit>& out, btVector3 from, btVector3 to, float length)
        : RayFilter(s, mask, triggers), hits(out), rayFrom(from), rayTo(to), rayLength(length) {}

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
        m_collisionObject = r.m_collisionObject;
        const BodySlot& slot = slots[r.m_collisionObject->getUserIndex()];
        RaycastHit hit;
        hit.userId = slot.desc.userId;
        hit.body =
            BodyId{static_cast<uint32_t>(r.m_collisionObject->getUserIndex()), slot.generation};
        hit.point = ToGlm(rayFrom.lerp(rayTo, r.m_hitFraction));
        hit.normal = ToGlm(WorldNormal(r, inWorld));
        // Fraction 0.2 of a 50 m ray is 10 m.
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

// Fills the outputs only when it returns true; on false the caller must report no hit.
bool PhysicsWorld::Impl::PrepareRay(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                    btVector3& from, btVector3& to, float& length) const {
    // An infinite distance is allowed and gets clamped below; only NaN is refused.
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        spdlog::warn("physics: ray cast with non-finite origin, direction or distance");
        return false;
    }
    const float dirLength = glm::length(direction);
    if (dirLength < 1e-12f) {
        spdlog::warn("physics: ray cast with a zero direction");
        return false;
    }
    // A zero or negative distance is simply a miss, without a warning.
    if (!(maxDistance > 0.0f)) return false;
    length = std::min(maxDistance, kMaxRayLength);
    from = ToBt(origin);
    // Dividing by the direction's length lets callers pass any non-zero length: direction (0, 0,
    // 2) with length 5 is scaled by 2.5 and ends 5 m along Z.
    to = ToBt(origin + direction * (length / dirLength));
    return true;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction,
                                                float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) const {
    const Impl& w = *impl_;
    btVector3 from, to;
    float length = 0.0f;
    if (!w.PrepareRay(origin, direction, maxDistance, from, to, length)) return std::nullopt;
    // Has to come before the test, or bodies still waiting to be added would be missed.
    impl_->FlushAdds();
    ClosestRay ray(w.slots, layerMask, hitTriggers);
    w.world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    const BodySlot& slot = w.SlotOf(ray.m_collisionObject);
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
    // Cleared before the checks, so a refused ray leaves an empty list and not the previous cast's
    // hits.
    hits.clear();
    btVector3 from, to;
    float length = 0.0f;
    if (!w.PrepareRay(origin, direction, maxDistance, from, to, length)) return 0;
    impl_->FlushAdds();
    AllRays ray(w.slots, layerMask, hitTriggers, hits, from, to, length);
    w.world.rayTest(from, to, ray);
    // Bullet reports hits in no useful order. Equal distances are settled by the body's serial,
    // which keeps the result repeatable where std::sort alone would not promise an order.
    std::sort(hits.begin(), hits.end(), [&w](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return w.slots[a.body.index].serial < w.slots[b.body.index].serial;
    });
    return hits.size();
}

}  // namespace em
