#pragma once
// The rigid-body world: trigger volumes, solid bodies, fixed steps and ray casts.
//
// Units: metres, seconds, kilograms, radians. Right-handed, +Y up. A body is addressed by a
// checked BodyId: once a body is destroyed its id reads as absent everywhere (setters do
// nothing, getters return zero values), even after the slot is reused.
//
// Pairing rules (contacts, triggers and ray casts all honour the layer matrix):
// - a trigger pairs with every non-trigger body, except that two static bodies never pair;
// - two triggers never pair;
// - two solid bodies pair only when at least one of them is dynamic;
// - a body with detectCollisions off pairs with nothing and is not hit by rays.
//
// Events: after each Step(), Events() holds that step's trigger enters, stays and exits and
// the solid pairs that started touching, sorted by kind (TriggerEnter, TriggerStay,
// TriggerExit, CollisionEnter), then by the creation order of the first body, then of the
// other. A trigger pair touches while a contact point has negative distance (bounding boxes
// overlapping is not enough). A body destroyed or disabled while inside a trigger reports
// its exit on the next step. A solid pair starts touching when a contact point is within
// 1 mm (the solver parks resting bodies at a gap of about zero) and stays in contact, with no
// new CollisionEnter, while Bullet keeps contact points for it (up to about 2 cm apart).
//
// Shapes are exact to about a millimetre (box edges are rounded by 1 mm). Steps are discrete:
// a body that moves farther in one step than a trigger is deep can pass it unseen. Spheres
// touch boxes of any size exactly; capsules resting on a solid box longer than about 100 m
// sink by a centimetre and jitter (Bullet's general convex test): split long floors.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

namespace em {

// -----------------------------------------------------------------------------------------
// Types
// -----------------------------------------------------------------------------------------

/// Collision shape of a body.
enum class ShapeKind : uint8_t { Box, Sphere, Capsule };

/// Static bodies never move by themselves; kinematic bodies are moved by code each step;
/// dynamic bodies are moved by forces, gravity and contacts.
enum class BodyType : uint8_t { Static, Kinematic, Dynamic };

/// How AddForce / AddTorque read their vector: Force (N, N·m) and Acceleration (m/s², rad/s²)
/// act over the next step; Impulse (N·s) and VelocityChange (m/s, rad/s) act at once.
/// Acceleration and VelocityChange ignore the body's mass.
enum class ForceMode : uint8_t { Force, Acceleration, Impulse, VelocityChange };

/// Kind of a contact event; also the order in which a step's events are listed.
enum class ContactKind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };

/// Number of collision layers; a layer is 0..kLayerCount-1 and bit `layer` of a layer mask.
inline constexpr int kLayerCount = 32;
/// Layer mask that accepts every layer.
inline constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

/// Everything needed to create a body. Plain data, copied by CreateBody.
struct BodyDesc {
    ShapeKind shape = ShapeKind::Box;
    glm::vec3 center{0.0f};            ///< shape offset in the body's local frame, unscaled m
    glm::vec3 halfExtents{0.5f};       ///< Box: half size per local axis, unscaled m
    float radius = 0.5f;               ///< Sphere, Capsule: unscaled m
    float height = 2.0f;               ///< Capsule: total length including both caps, m
    int capsuleAxis = 1;               ///< Capsule: local axis of its length, 0 = X, 1 = Y, 2 = Z
    bool isTrigger = false;            ///< reports enter / stay / exit, never pushes anything
    BodyType type = BodyType::Static;  ///< see BodyType
    float mass = 1.0f;                 ///< kg, dynamic bodies only; must be > 0
    bool useGravity = true;            ///< dynamic bodies only
    bool detectCollisions = true;      ///< off: pairs with nothing, rays pass through it
    int layer = 0;                     ///< 0..kLayerCount-1
    uint64_t userId = 0;               ///< caller's handle, reported in events and hits
    glm::vec3 scale{1.0f};             ///< object's world scale, applied to shape and center
};

/// Checked handle of a body. Default-constructed ids never name a body.
struct BodyId {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 never names a live body
    bool operator==(const BodyId&) const = default;
};

/// Kind of a joint between two bodies.
/// - Fixed: the two bodies keep their relative pose.
/// - Hinge: they turn about one shared axis through the anchor, between lowAngle and
///   highAngle (no limit when lowAngle > highAngle).
/// - ConeTwist: a ball joint at the anchor; the other body's axis stays within swingSpan of
///   the joint axis and twists about it by at most twistSpan either way.
enum class JointKind : uint8_t { Fixed, Hinge, ConeTwist };

/// Checked handle of a joint, like BodyId.
struct JointId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const JointId&) const = default;
};

/// Everything needed to create a joint. Anchor and axis are given in body A's origin frame
/// (unscaled m) and fixed at creation: the bodies' poses then define where the anchor sits on
/// body B. Angles in radians.
struct JointDesc {
    JointKind kind = JointKind::Fixed;
    BodyId bodyA;
    BodyId bodyB;
    glm::vec3 anchor{0.0f};
    glm::vec3 axis{0.0f, 1.0f, 0.0f};  ///< Hinge: turning axis; ConeTwist: twist axis
    float swingSpan = 0.785f;          ///< ConeTwist
    float twistSpan = 0.785f;          ///< ConeTwist
    float lowAngle = -0.785f;          ///< Hinge
    float highAngle = 0.785f;          ///< Hinge
};

/// Position (m) and orientation of a body's origin in world space.
struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

/// One event of the last step. For trigger kinds `triggerOrFirst` is the trigger's userId and
/// `other` the body's; for CollisionEnter they are the two bodies, earlier-created first.
struct ContactEvent {
    ContactKind kind = ContactKind::TriggerEnter;
    uint64_t triggerOrFirst = 0;
    uint64_t other = 0;
    bool operator==(const ContactEvent&) const = default;
};

/// A ray's hit on one body.
struct RaycastHit {
    uint64_t userId = 0;
    BodyId body;
    glm::vec3 point{0.0f};   ///< world space, m
    glm::vec3 normal{0.0f};  ///< unit surface normal at the point, world space
    float distance = 0.0f;   ///< from the ray origin to the point, m
};

// -----------------------------------------------------------------------------------------
// World
// -----------------------------------------------------------------------------------------

/// Owns every body and all Bullet state. Not thread-safe; one per scene. Movable, not
/// copyable. Destroying the world destroys its bodies.
class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(PhysicsWorld&&) noexcept;
    PhysicsWorld& operator=(PhysicsWorld&&) noexcept;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- Bodies --------------------------------------------------------------------------

    /// Adds a body whose origin is at `position` with `rotation`; it takes part from the next
    /// Step. Bad values in `desc` are logged and replaced by usable ones.
    BodyId CreateBody(const BodyDesc& desc, glm::vec3 position, glm::quat rotation);
    /// Removes the body; its id reads as absent from now on. Triggers it was inside report
    /// the exit on the next step.
    void DestroyBody(BodyId id);
    /// True while `id` names a live body (enabled or not).
    bool IsValid(BodyId id) const;
    /// Number of live bodies.
    size_t BodyCount() const;
    /// The userId given at creation; 0 for an absent body.
    uint64_t GetUserId(BodyId id) const;

    /// A disabled body keeps its settings and pose but is out of the world: no contacts, no
    /// events, no ray hits, no motion. Pairs it was in end with an exit on the next step.
    void SetEnabled(BodyId id, bool enabled);
    bool IsEnabled(BodyId id) const;
    /// Replaces the shape: shape kind, center, half extents, radius, height, capsule axis and
    /// scale are taken from `desc`, the rest is ignored. The pose of the body's origin stays.
    void SetShape(BodyId id, const BodyDesc& desc);
    /// Switches between Static, Kinematic and Dynamic; pairs are found anew.
    void SetBodyType(BodyId id, BodyType type);
    /// Kinematic <-> Dynamic. Static bodies are left alone (logged).
    void SetKinematic(BodyId id, bool kinematic);
    void SetTrigger(BodyId id, bool isTrigger);
    void SetLayer(BodyId id, int layer);
    void SetUseGravity(BodyId id, bool useGravity);
    void SetDetectCollisions(BodyId id, bool detect);
    /// kg; values <= 0 are logged and ignored. Takes effect on dynamic bodies.
    void SetMass(BodyId id, float mass);
    /// Fraction of velocity lost per second, 0..1, linear and angular. Default 0 and 0.
    void SetDamping(BodyId id, float linear, float angular);
    /// The body's current settings (shape, type, layer, flags) as a BodyDesc.
    BodyDesc GetDesc(BodyId id) const;

    // --- Poses and velocities ------------------------------------------------------------

    /// Teleports the body's origin. Kinematic bodies get no velocity from it: a kinematic
    /// body moved only by SetPose pushes dynamic bodies out of it but does not carry them.
    /// Cancels a pending MovePosition / MoveRotation.
    void SetPose(BodyId id, glm::vec3 position, glm::quat rotation);
    Pose GetPose(BodyId id) const;
    /// Target for the next Step. Kinematic bodies reach it during the step with the velocity
    /// that takes them there (m/s = distance / step length); other bodies teleport to it.
    void MovePosition(BodyId id, glm::vec3 position);
    void MoveRotation(BodyId id, glm::quat rotation);
    /// m/s. Setting applies to dynamic bodies only; a kinematic body's velocity is the one
    /// implied by its last MovePosition / MoveRotation.
    glm::vec3 GetLinearVelocity(BodyId id) const;
    void SetLinearVelocity(BodyId id, glm::vec3 velocity);
    /// rad/s around the world axes.
    glm::vec3 GetAngularVelocity(BodyId id) const;
    void SetAngularVelocity(BodyId id, glm::vec3 velocity);
    /// Pushes a dynamic body at its centre of mass (the shape's center); wakes it up.
    void AddForce(BodyId id, glm::vec3 force, ForceMode mode = ForceMode::Force);
    /// Turns a dynamic body about its centre of mass; world axes; wakes it up.
    void AddTorque(BodyId id, glm::vec3 torque, ForceMode mode = ForceMode::Force);
    /// True while a dynamic body is asleep (resting, not simulated until touched).
    bool IsSleeping(BodyId id) const;

    /// World gravity, m/s². Default (0, -9.81, 0).
    void SetGravity(glm::vec3 gravity);
    glm::vec3 Gravity() const;

    // --- Layers --------------------------------------------------------------------------

    /// Whether bodies on layers `a` and `b` pair (symmetric; default: all pairs collide).
    /// Changing it re-tests the bodies on layer `a`: set the matrix up before a level loads.
    void SetLayerCollision(int a, int b, bool collides);
    bool LayersCollide(int a, int b) const;

    // --- Joints --------------------------------------------------------------------------

    /// Joins two live, distinct bodies (the two never collide with each other). Returns an
    /// absent id, with a warning, for anything else. The joint acts while both bodies are
    /// enabled and at least one is dynamic (a joint between kinematic bodies waits for one to
    /// turn dynamic); destroying either body destroys the joint.
    JointId CreateJoint(const JointDesc& desc);
    void DestroyJoint(JointId id);
    /// True while `id` names a live joint.
    bool IsValid(JointId id) const;
    size_t JointCount() const;
    /// True while the joint takes part in steps (both bodies enabled and in the world).
    bool IsJointActive(JointId id) const;

    // --- Stepping and events -------------------------------------------------------------

    /// Puts the bodies created since the last step into the world now (a level load does this
    /// so that its first step costs what every step costs). Step and ray casts do it anyway.
    /// Then Bullet's storage is topped up with its spare blocks, however few bodies joined, so
    /// bodies that join or meet in play take storage made as the level loaded.
    void FlushPendingBodies();
    /// Runs one fixed step of `dt` seconds (no sub-steps: the frame loop decides how many
    /// steps to run). Replaces Events(). Allocates nothing once the world is warm.
    void Step(float dt);
    /// The last step's events in the order described at the top of this file. Valid until
    /// the next Step.
    const std::vector<ContactEvent>& Events() const;

    // --- Queries -------------------------------------------------------------------------

    /// Closest hit along the ray within `maxDistance` (m, at most 10 km) on a layer in
    /// `layerMask`; triggers only with `hitTriggers`. `direction` need not be unit length. A
    /// ray that starts inside a shape does not hit that shape. Sees bodies created since the
    /// last Step too.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      uint32_t layerMask = kAllLayers,
                                      bool hitTriggers = false) const;
    /// Every hit along the ray, nearest first, written over `hits` (its capacity is reused).
    /// Returns the number of hits.
    size_t RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance, uint32_t layerMask,
                      bool hitTriggers, std::vector<RaycastHit>& hits) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace em
