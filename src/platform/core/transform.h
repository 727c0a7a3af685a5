#pragma once
// Placement of a game object: local position / rotation / scale under an optional parent, and
// the world placement derived from it. The world is left-handed: +X right, +Y up, +Z forward.
// Euler angles are in degrees and apply Z, then X, then Y (roll, pitch, yaw), so a positive yaw
// turns forward (+Z) towards the right (+X).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string_view>
#include <vector>

#include "platform/core/object.h"

namespace em {

class GameObject;

class Transform final : public Object {
  public:
    explicit Transform(GameObject& owner) : owner_(&owner) {}
    ~Transform() override;

    /// The object this transform places; lives exactly as long as it.
    GameObject& GetGameObject() const { return *owner_; }
    std::string_view Name() const override;

    // Hierarchy ---------------------------------------------------------------------------
    /// nullptr at the top of the scene.
    Transform* Parent() const { return parent_; }
    /// Re-parents; with worldPositionStays the world placement is kept, else the local one.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& Children() const { return children_; }
    size_t ChildCount() const { return children_.size(); }
    Transform* Child(size_t index) const { return children_[index]; }
    /// Room for `more` children on top of the room the list has: code that will move objects
    /// under this transform during play (a block group's gems let go under the level) asks as
    /// the level loads, each caller for its own, so the moves allocate nothing.
    void MakeRoomForChildren(size_t more) { children_.reserve(children_.capacity() + more); }
    size_t SiblingIndex() const;
    void SetSiblingIndex(size_t index);
    /// Child by a "/"-separated path of names below this transform; nullptr when missing.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& ancestor) const;
    Transform& Root();

    // Local placement ---------------------------------------------------------------------
    const glm::vec3& LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const glm::vec3& p);
    const glm::quat& LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const glm::quat& q);
    const glm::vec3& LocalScale() const { return localScale_; }
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 LocalEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);

    // World placement ---------------------------------------------------------------------
    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 EulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    /// World scale ignoring shear: the product of the scales up the tree.
    glm::vec3 LossyScale() const;
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    /// Unit axes of this transform in world space.
    glm::vec3 Forward() const;
    glm::vec3 Right() const;
    glm::vec3 Up() const;
    /// Turns the transform so Forward() points at `target` (world), keeping `up` up.
    void LookAt(const glm::vec3& target, const glm::vec3& up = {0, 1, 0});
    void Translate(const glm::vec3& worldDelta) { SetPosition(Position() + worldDelta); }
    void Rotate(const glm::vec3& localEulerDegrees);

    const glm::mat4& LocalToWorld() const;
    glm::mat4 WorldToLocal() const;
    glm::vec3 TransformPoint(const glm::vec3& local) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& world) const;
    glm::vec3 TransformDirection(const glm::vec3& local) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& world) const;

    /// Grows whenever the world placement of this transform changes (its own or a parent's):
    /// physics compares it to see transforms moved by code.
    uint64_t Version() const;

    /// Physics asks to hear of moves of transforms that carry a collider: while watched, each
    /// change of world placement queues this transform once until TakeMoved collects it. The
    /// queue keeps room for every watched transform, made as watching starts.
    void WatchMoves(bool watch);
    /// The transforms queued since the last call, in the order they moved; the queue starts
    /// again empty. The list stays as it is until the next call.
    static const std::vector<Ref<Transform>>& TakeMoved();
    /// While set, changes are not queued (physics writing simulated poses back).
    static void SuppressMoveQueue(bool suppress);

  private:
    friend class Scene;  // links new and dying objects into the tree without moving them
    void MarkDirty();
    void DetachFromParent();

    GameObject* owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    mutable glm::mat4 world_{1.0f};
    mutable bool worldDirty_ = true;
    uint64_t version_ = 1;
    uint16_t moveWatchers_ = 0;
    bool moveQueued_ = false;
};

/// Degrees (Z, then X, then Y) to a rotation, and back.
glm::quat EulerToQuat(const glm::vec3& degrees);
glm::vec3 QuatToEuler(const glm::quat& q);

}  // namespace em
