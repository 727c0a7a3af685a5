#pragma once
// Bullet classes tuned for a world of many resting trigger volumes and few moving bodies, and
// conversions between glm and Bullet types.
// Private to src/platform/physics/: only its .cpp files include this (it pulls in Bullet).
//
// Stock btDiscreteDynamicsWorld walks every collision object several times per step (bounds
// update, island tags, kinematic velocities), so a level with thousands of gates would pay
// for all of them every step. These overrides walk only the world's moving bodies (dynamic
// and kinematic); static bodies cost nothing until something comes near them.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <btBulletDynamicsCommon.h>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace em {

// -----------------------------------------------------------------------------------------
// Conversions
// -----------------------------------------------------------------------------------------

inline btVector3 ToBt(glm::vec3 v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
/// glm stores w first, Bullet last.
inline btQuaternion ToBt(glm::quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}

// -----------------------------------------------------------------------------------------
// World parts
// -----------------------------------------------------------------------------------------

/// The collision dispatcher with three changes. Trigger pairs run their narrow phase every
/// step, even when both bodies sleep, so a resting body inside a trigger keeps reporting that
/// it is there (solid pairs keep Bullet's rule: two sleeping bodies are not re-tested).
/// Sphere-box pairs use Bullet's exact sphere-box test instead of the general convex one,
/// which loses centimetres near box edges and lets small spheres sink through long boxes.
/// A trigger pair's narrow phase only asks whether the shapes overlap: its points go to no
/// contact manifold (nothing solves them), the pair is listed in TriggerTouches instead.
class TunedDispatcher final : public btCollisionDispatcher {
  public:
    /// A trigger pair whose shapes overlapped in the last narrow phase, in Bullet's order.
    struct Touch {
        const btCollisionObject* a;
        const btCollisionObject* b;
    };
    /// Touches the lists have room for from the start.
    static constexpr int kRoomForTouches = 64;

    /// `configuration` must outlive the dispatcher.
    explicit TunedDispatcher(btCollisionConfiguration* configuration);

    /// Called by Bullet for each broadphase pair before its narrow phase.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;

    /// The trigger pairs that overlapped since the last ClearTriggerTouches.
    const btAlignedObjectArray<Touch>& TriggerTouches() const { return touches_; }
    void ClearTriggerTouches() { touches_.resizeNoInitialize(0); }

  private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info);

    btAlignedObjectArray<Touch> touches_;
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox_;
    btSphereBoxCollisionAlgorithm::CreateFunc boxSphere_;
};

/// Island bookkeeping over the moving bodies only. Static bodies must carry island tag -1
/// and companion id -2 from the moment they enter the world (the owner sets them).
class LeanIslandManager final : public btSimulationIslandManager {
  public:
    /// Numbers the dynamic bodies and unites those that touch.
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
    /// Writes each dynamic body's island back; kinematic bodies get no island.
    void storeIslandActivationState(btCollisionWorld* world) override;
};

/// The dynamics world with per-step work limited to moving bodies. Static bodies' bounds are
/// not refreshed by a step: whoever moves a static body calls updateSingleAabb on it.
ATTRIBUTE_ALIGNED16(class) LeanDynamicsWorld final : public btDiscreteDynamicsWorld {
  public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    /// All four must outlive the world.
    LeanDynamicsWorld(btDispatcher * dispatcher, btBroadphaseInterface * broadphase,
                      btConstraintSolver * solver, btCollisionConfiguration * configuration);

    /// Refreshes the bounds of awake moving bodies only.
    void updateAabbs() override;

  protected:
    /// Kinematic velocities from the last two transforms, moving bodies only.
    void saveKinematicState(btScalar timeStep) override;
    /// Damping and predicted motion for awake dynamic bodies only; a sleeping body has no
    /// velocity to integrate, yet stock Bullet pays for it every step.
    void predictUnconstraintMotion(btScalar timeStep) override;
    /// Nothing at all while the world holds no dynamic body and no joint: only a dynamic body
    /// can be pushed, yet stock Bullet sets up and tears down an empty solve every step.
    void solveConstraints(btContactSolverInfo & solverInfo) override;
};

}  // namespace em
