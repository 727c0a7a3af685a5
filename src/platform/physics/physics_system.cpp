#include "platform/physics/physics_system.h"

#include <algorithm>

#include "platform/core/current_instance.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Stepping
// ---------------------------------------------------------------------------------------------

PhysicsSystem::PhysicsSystem() {
    // A body moved in play meets classes no moved object had before (a gem let go, a tool at
    // the win): the list has room for them, so noting one allocates nothing.
    colliderTypes_.reserve(kColliderTypes);
}

void PhysicsSystem::AddDynamic(Collider& c) {
    // Adding a collider twice leaves one entry, so the write-back visits it once.
    if (std::find(dynamic_.begin(), dynamic_.end(), &c) == dynamic_.end()) dynamic_.push_back(&c);
}

void PhysicsSystem::RemoveDynamic(Collider& c) {
    // Harmless for a collider that was never added. The list holds raw pointers that the
    // write-back dereferences, so a collider has to leave it before it is destroyed.
    std::erase(dynamic_, &c);
}

// A moved object's other components (its path follower, its scripts) are not colliders, and
// dynamic_cast walks the class tree to say so each time; the answer per class never changes.
Collider* PhysicsSystem::AsCollider(Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [seen, isCollider] : colliderTypes_) {
        if (seen == type) return isCollider ? static_cast<Collider*>(&component) : nullptr;
    }
    auto* collider = dynamic_cast<Collider*>(&component);
    colliderTypes_.emplace_back(type, collider != nullptr);
    return collider;
}

void PhysicsSystem::SyncMoved() {
    // Only transforms that moved since the last step are visited: the cost follows what moves,
    // not how many colliders the level holds.
    for (const Ref<Transform>& ref : Transform::TakeMoved()) {
        Transform* t = ref.Get();
        if (!t) continue;
        for (const auto& comp : t->GetGameObject().Components()) {
            Collider* c = AsCollider(*comp);
            if (!c || !c->IsRunning()) continue;
            world_.SetPose(c->body_, t->Position(), t->Rotation());
            const glm::vec3 scale = t->LossyScale();
            const int layer = t->GetGameObject().Layer();
            if (scale != c->cachedScale_ || layer != c->cachedLayer_) {
                c->cachedScale_ = scale;
                c->cachedLayer_ = layer;
                world_.SetShape(c->body_, c->Describe());
                world_.SetLayer(c->body_, layer);
            }
        }
    }
}

void PhysicsSystem::WriteBackDynamic() {
    Transform::SuppressMoveQueue(true);  // these poses came from physics: do not push them back
    for (Collider* c : dynamic_) {
        const Pose p = world_.GetPose(c->body_);
        c->GetTransform().SetPositionAndRotation(p.position, p.rotation);
    }
    // The switch is static and covers all transforms. Left on, it would keep later moves by game
    // code out of the queue that SyncMoved reads.
    Transform::SuppressMoveQueue(false);
}

void PhysicsSystem::Step(float dt) {
    // Has to come first: otherwise the write-back would replace a fresh move of a dynamic object
    // with the body's old pose.
    SyncMoved();
    world_.Step(dt);
    WriteBackDynamic();
}

// ---------------------------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------------------------

namespace {

// Calls `hook` on every started, running component of the object whose class has it (`bit`);
// hooks may add or remove components, so the list is walked by index and re-checked.
template <class Hook>
void ForEachRunning(GameObject& o, uint8_t bit, Hook hook) {
    const auto& list = o.Components();
    for (size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].get();
        if ((c->HookMask() & bit) && c->IsRunning() && c->HasStarted()) hook(*c);
    }
}

// Calls a trigger hook on both sides of a pair, the first side first; a side that the other's
// hooks destroyed (`a` and `b` then read null) hears no more.
void DeliverTrigger(const Ref<Collider>& a, const Ref<Collider>& b, uint8_t bit,
                    void (Component::*hook)(Collider&)) {
    ForEachRunning(a->GetGameObject(), bit, [&](Component& c) {
        if (b) (c.*hook)(*b);
    });
    if (a && b)
        ForEachRunning(b->GetGameObject(), bit, [&](Component& c) {
            if (a) (c.*hook)(*a);
        });
}

}  // namespace

void PhysicsSystem::DeliverEvents() {
    for (const ContactEvent& e : world_.Events()) {
        Collider* a = Collider::FromKey(e.triggerOrFirst);
        Collider* b = Collider::FromKey(e.other);
        if (!a || !b) continue;  // one side was destroyed: nobody is left to hear half of it
        Ref<Collider> ra = a, rb = b;
        switch (e.kind) {
            case ContactKind::TriggerEnter:
                DeliverTrigger(ra, rb, kHookTriggerEnter, &Component::OnTriggerEnter);
                break;
            case ContactKind::TriggerStay:
                DeliverTrigger(ra, rb, kHookTriggerStay, &Component::OnTriggerStay);
                break;
            case ContactKind::TriggerExit:
                DeliverTrigger(ra, rb, kHookTriggerExit, &Component::OnTriggerExit);
                break;
            case ContactKind::CollisionEnter: {
                const Collision toA{b, &b->GetGameObject()};
                ForEachRunning(a->GetGameObject(), kHookCollisionEnter,
                               [&](Component& c) { c.OnCollisionEnter(toA); });
                if (ra && rb) {
                    const Collision toB{a, &a->GetGameObject()};
                    ForEachRunning(b->GetGameObject(), kHookCollisionEnter,
                                   [&](Component& c) { c.OnCollisionEnter(toB); });
                }
                break;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Facade
// ---------------------------------------------------------------------------------------------

PhysicsSystem& Physics::System() {
    return CurrentInstance<PhysicsSystem>::Require("Physics");
}

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, Hit& hit,
                      float maxDistance, uint32_t layerMask, bool hitTriggers) {
    auto r = System().World().Raycast(origin, direction, maxDistance, layerMask, hitTriggers);
    if (!r) return false;
    Collider* c = Collider::FromKey(r->userId);
    // A body whose key has no live collider counts as a miss. `hit` is left untouched, and no
    // collider farther along the ray is tried.
    if (!c) return false;
    hit = {c, r->point, r->normal, r->distance};
    return true;
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // The meaning flips here: ignore = true is stored as collides = false.
    System().World().SetLayerCollision(a, b, !ignore);
}

void Physics::SetGravity(const glm::vec3& g) {
    System().World().SetGravity(g);
}

}  // namespace em
