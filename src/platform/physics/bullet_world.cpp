#include "platform/physics/bullet_world.h"

#include <new>

namespace em {

// -----------------------------------------------------------------------------------------
// TunedDispatcher
// -----------------------------------------------------------------------------------------

TunedDispatcher::TunedDispatcher(btCollisionConfiguration* configuration)
    : btCollisionDispatcher(configuration) {
    // Bullet ships the sphere-box test but leaves it out of its default table.
    boxSphere_.m_swapped = true;
    registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox_);
    registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere_);
    touches_.reserve(kRoomForTouches);
    setNearCallback(&TunedDispatcher::NearCallback);
}

namespace {

// Keeps only the deepest point a narrow phase reports: a trigger pair needs no manifold, and
// filing, merging and refreshing its points was most of what a trigger touch cost.
struct DeepestPoint final : btManifoldResult {
    DeepestPoint(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b)
        : btManifoldResult(a, b) {}
    void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
        if (depth < deepest) deepest = depth;
    }
    btScalar deepest = BT_LARGE_FLOAT;
};

}  // namespace

void TunedDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                   const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->hasContactResponse() && b->hasContactResponse()) {
        defaultNearCallback(pair, dispatcher, info);
        return;
    }
    // A trigger pair (it passed the pair filter, so it is wanted; see needsCollision).
    const btCollisionObjectWrapper wa(nullptr, a->getCollisionShape(), a, a->getWorldTransform(),
                                      -1, -1);
    const btCollisionObjectWrapper wb(nullptr, b->getCollisionShape(), b, b->getWorldTransform(),
                                      -1, -1);
    if (!pair.m_algorithm)
        pair.m_algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CONTACT_POINT_ALGORITHMS);
    if (!pair.m_algorithm) return;
    DeepestPoint result(&wa, &wb);
    pair.m_algorithm->processCollision(&wa, &wb, info, &result);
    if (result.deepest < 0.0f) static_cast<TunedDispatcher&>(dispatcher).touches_.push_back({a, b});
}

bool TunedDispatcher::needsCollision(const btCollisionObject* a, const btCollisionObject* b) {
    // A pair with a trigger got past the pair filter, so it is wanted; stock Bullet would skip
    // it whenever both sides are inactive, and a static trigger always is.
    if (!a->hasContactResponse() || !b->hasContactResponse()) return true;
    return btCollisionDispatcher::needsCollision(a, b);
}

// -----------------------------------------------------------------------------------------
// LeanIslandManager
// -----------------------------------------------------------------------------------------

namespace {

btAlignedObjectArray<btRigidBody*>& MovingBodies(btCollisionWorld* world) {
    // Only LeanDynamicsWorld installs this manager.
    return static_cast<btDiscreteDynamicsWorld*>(world)->getNonStaticRigidBodies();
}

}  // namespace

void LeanIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) {
    btAlignedObjectArray<btRigidBody*>& bodies = MovingBodies(world);
    int index = 0;
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        if (!body->isStaticOrKinematicObject()) body->setIslandTag(index++);
        body->setCompanionId(-1);
        body->setHitFraction(1);
    }
    initUnionFind(index);
    findUnions(dispatcher, world);
}

void LeanIslandManager::storeIslandActivationState(btCollisionWorld* world) {
    btAlignedObjectArray<btRigidBody*>& bodies = MovingBodies(world);
    int index = 0;
    for (int i = 0; i < bodies.size(); ++i) {
        btRigidBody* body = bodies[i];
        if (!body->isStaticOrKinematicObject()) {
            body->setIslandTag(getUnionFind().find(index));
            // Island building looks bodies up by their index in the world's object array.
            getUnionFind().getElement(index).m_sz = body->getWorldArrayIndex();
            body->setCompanionId(-1);
            ++index;
        } else {
            body->setIslandTag(-1);
            body->setCompanionId(-2);
        }
    }
}

// -----------------------------------------------------------------------------------------
// LeanDynamicsWorld
// -----------------------------------------------------------------------------------------

LeanDynamicsWorld::LeanDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                     btConstraintSolver* solver,
                                     btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration) {
    // The base constructor made a stock manager with Bullet's allocator and frees it the same
    // way (through the virtual destructor) when m_ownsIslandManager is set.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(LeanIslandManager), 16);
    m_islandManager = new (memory) LeanIslandManager();
    m_ownsIslandManager = true;
}

void LeanDynamicsWorld::updateAabbs() {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isActive()) updateSingleAabb(body);
    }
}

void LeanDynamicsWorld::saveKinematicState(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isKinematicObject() && body->getActivationState() != ISLAND_SLEEPING) {
            body->saveKinematicState(timeStep);
        }
    }
}

void LeanDynamicsWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void LeanDynamicsWorld::solveConstraints(btContactSolverInfo& solverInfo) {
    bool anyDynamic = m_constraints.size() > 0;
    for (int i = 0; i < m_nonStaticRigidBodies.size() && !anyDynamic; ++i)
        anyDynamic = !m_nonStaticRigidBodies[i]->isStaticOrKinematicObject();
    if (anyDynamic) btDiscreteDynamicsWorld::solveConstraints(solverInfo);
}

}  // namespace em
