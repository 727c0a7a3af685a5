#pragma once
// The engine's side of physics: one world, the step of the frame loop (push moved transforms
// in, simulate, write dynamic bodies back) and the delivery of trigger and collision events to
// the components of both objects, in the world's stable order.

#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/core/object.h"
#include "platform/physics/physics_world.h"

namespace em {

class Collider;
class Component;
class Transform;

class PhysicsSystem {
  public:
    PhysicsSystem();
    PhysicsWorld& World() { return world_; }
    /// One physics step: sync moved transforms, simulate `dt` seconds, sync dynamic bodies back.
    void Step(float dt);
    /// Calls the trigger and collision hooks for the last step's events.
    void DeliverEvents();

    void AddDynamic(Collider& c);
    void RemoveDynamic(Collider& c);

  private:
    void SyncMoved();
    void WriteBackDynamic();
    /// The component as a collider, or nullptr: dynamic_cast's answer, kept per concrete class.
    Collider* AsCollider(Component& component);

    PhysicsWorld world_;
    std::vector<Collider*> dynamic_;  // colliders whose bodies physics moves
    // Concrete component classes seen on moved objects, and whether each is a collider (room
    // for kColliderTypes of them from the start).
    static constexpr size_t kColliderTypes = 64;
    std::vector<std::pair<const std::type_info*, bool>> colliderTypes_;
};

/// Ray casts and layer settings of the current engine's world.
class Physics {
  public:
    struct Hit {
        Collider* collider = nullptr;
        glm::vec3 point{0.0f};
        glm::vec3 normal{0.0f};
        float distance = 0.0f;
    };
    /// Closest collider hit within `maxDistance` on a layer of `layerMask`; triggers only when
    /// asked. False when nothing is hit.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, Hit& hit,
                        float maxDistance = 1e6f, uint32_t layerMask = kAllLayers,
                        bool hitTriggers = false);
    static void IgnoreLayerCollision(int a, int b, bool ignore = true);
    static void SetGravity(const glm::vec3& g);
    /// The current engine's system (its CurrentInstance); throws logic_error when no engine
    /// exists.
    static PhysicsSystem& System();
};

}  // namespace em
