/*
 * Answers a ground query with one raycast along the foot transform's own down axis, using
 * content-set tuning values and keeping no state between calls.
 */
#include "player/ground_checker.h"

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace em::Utils {

void GroundChecker::Reflect(TypeBuilder<GroundChecker>& t) {
    t.Field("groundCheckPoint", &GroundChecker::groundCheckPoint)
        .Field("groundTag", &GroundChecker::groundTag)
        .Field("groundCheckMask", &GroundChecker::groundCheckMask)
        .Field("groundCheckFootHeight", &GroundChecker::groundCheckFootHeight)
        .Field("groundCheckDistance", &GroundChecker::groundCheckDistance);
}

bool GroundChecker::IsGrounded() const {
    const Transform* feet = groundCheckPoint.Get();
    if (!feet) return false;
    const glm::vec3 up = feet->Up();
    // The lift uses up part of the ray's length: with the defaults 0.1 and 0.5 it reaches 0.4
    // units below the foot point.
    const glm::vec3 origin = feet->Position() + up * groundCheckFootHeight;
    Physics::Hit hit;
    if (!Physics::Raycast(origin, -up, hit, groundCheckDistance, groundCheckMask, false))
        return false;
    // A hit on a collider with another tag counts as no ground.
    return hit.collider && hit.collider->GetGameObject().CompareTag(groundTag);
}

}  // namespace em::Utils
