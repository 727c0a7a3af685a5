#pragma once
// Body descriptions made safe, and the Bullet shapes built from them.
// Private to src/platform/physics/: only its .cpp files include this (it pulls in Bullet).

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <memory>

#include "platform/physics/physics_world.h"

namespace em {

/// True when no component is NaN or infinite.
bool IsFinite(glm::vec3 v);
bool IsFinite(glm::quat q);
/// True for 0..kLayerCount-1.
bool ValidLayer(int layer);

/// A unit quaternion; a zero or non-finite rotation is logged and reads as identity.
glm::quat CleanRotation(glm::quat q, uint64_t userId);
/// `p`, or the origin (logged) when it is not finite.
glm::vec3 CleanPosition(glm::vec3 p, uint64_t userId);
/// A copy of `in` with every bad value logged and replaced, so the rest of the code can trust
/// it: unknown enums, non-finite vectors, sizes below 1 mm, mass <= 0, layer out of range.
BodyDesc CleanDesc(const BodyDesc& in);

/// A shape owned by its body, and where its centre sits in the body's frame.
struct BuiltShape {
    std::unique_ptr<btCollisionShape> shape;
    glm::vec3 offset{0.0f};  ///< desc.center * desc.scale, m
};

/// The Bullet shape for a cleaned description, with the scale baked into its sizes.
BuiltShape BuildShape(const BodyDesc& desc);

}  // namespace em
