#pragma once
// Bullet classes tuned for a world of many resting trigger volumes and few moving bodies.
// Private to src/platform/physics/: only its .cpp files include this (it pulls in Bullet).
//
// Stock btDiscreteDynamicsWorld walks every collision object several times per step (bounds
// update, island tags, kinematic velocities), so a level with thousands of gates would pay
// for all of them every step. These overrides walk only the world's moving bodies (dynamic
// and kinematic); static bodies cost nothing until something comes near them.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

namespace em {

/// Runs the narrow phase on trigger pairs every step, even when both bodies sleep, so a
/// resting body inside a trigger keeps reporting that it is there. Solid pairs keep
/// Bullet's rules (two sleeping bodies are not re-tested).
class TriggerAwareDispatcher final : public btCollisionDispatcher {
  public:
    /// `configuration` must outlive the dispatcher.
    explicit TriggerAwareDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration) {}

    /// Called by Bullet for each broadphase pair before its narrow phase.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override;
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
};

}  // namespace em
