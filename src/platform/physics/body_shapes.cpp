#include "platform/physics/body_shapes.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "platform/physics/bullet_world.h"

namespace em {

namespace {

// Smallest shape dimension accepted, m. Below a millimetre Bullet's margins and GJK lose
// precision, and nothing in the game is that small.
constexpr float kMinShapeSize = 0.001f;

// Collision margin of boxes, m: how much Bullet rounds their edges and corners.
constexpr float kBoxMargin = 0.001f;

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

float MaxAbs(float a, float b) {
    return std::max(std::fabs(a), std::fabs(b));
}

}  // namespace

// -----------------------------------------------------------------------------------------
// Checks
// -----------------------------------------------------------------------------------------

bool IsFinite(glm::vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool IsFinite(glm::quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < kLayerCount;
}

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

}  // namespace em
