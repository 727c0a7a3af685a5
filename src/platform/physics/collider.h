#pragma once
// Colliders: the shapes of a game object in the physics world. A collider alone is static
// (it never moves by itself, but code may move its object); with a Rigidbody on the same object
// it is kinematic or dynamic. A trigger collider reports enter / stay / exit to the components
// of both objects and pushes nothing.
//
// Moving an object by code (a path follower, a tween, a parent) is seen by physics at the next
// step. Shapes scale with the object's world scale.

#include <glm/glm.hpp>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace em {

template <class T>
class TypeBuilder;

class Rigidbody;
class GameObject;

class Collider : public Component {
  public:
    static void Reflect(TypeBuilder<Collider>& t);
    /// Reports overlaps instead of colliding.
    bool isTrigger = false;
    /// Offset of the shape from the object's origin, local units.
    glm::vec3 center{0.0f};

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    void SetTrigger(bool trigger);
    void SetCenter(const glm::vec3& c);
    /// Call after changing fields directly (size, radius, centre, isTrigger): applies them.
    void RefreshShape();
    /// The Rigidbody on this object, if any.
    Rigidbody* AttachedRigidbody() const;
    BodyId Body() const { return body_; }
    /// Checked key physics events carry for this collider.
    uint64_t Key() const;
    /// The collider a key names, or nullptr once it is gone.
    static Collider* FromKey(uint64_t key);

  protected:
    virtual void FillShape(BodyDesc& desc) const = 0;

  private:
    friend class PhysicsSystem;
    friend class Rigidbody;
    BodyDesc Describe() const;
    BodyId body_;
    bool watching_ = false;
    int cachedLayer_ = 0;
    glm::vec3 cachedScale_{1.0f};
};

class BoxCollider : public Collider {
  public:
    static void Reflect(TypeBuilder<BoxCollider>& t);
    /// Full size of the box along its local axes, local units.
    glm::vec3 size{1.0f};

  protected:
    void FillShape(BodyDesc& desc) const override;
};

class SphereCollider : public Collider {
  public:
    static void Reflect(TypeBuilder<SphereCollider>& t);
    float radius = 0.5f;

  protected:
    void FillShape(BodyDesc& desc) const override;
};

class CapsuleCollider : public Collider {
  public:
    static void Reflect(TypeBuilder<CapsuleCollider>& t);
    float radius = 0.5f;
    /// Total length including both caps.
    float height = 2.0f;
    /// Axis of the length: 0 = X, 1 = Y, 2 = Z.
    int direction = 1;

  protected:
    void FillShape(BodyDesc& desc) const override;
};

/// What a solid contact hands to OnCollisionEnter.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    GameObject* gameObject = nullptr;
};

namespace detail {
/// A collision record travels through callback lists (CallbackList<Collision>): listeners added
/// by code get the whole record; a call wired in content gets the other collider, or the game
/// object or transform it is on when that is what the operation takes.
template <>
struct ArgTraits<Collision> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::Object;
    using Pointee = Collider;
    static Collision From(const CallArg* a) {
        Collider* c = a ? dynamic_cast<Collider*>(a->object.Get()) : nullptr;
        return Collision{c, c ? &c->GetGameObject() : nullptr};
    }
    static void To(const Collision& v, CallArg& a) { a.object = v.collider; }
};
}  // namespace detail

}  // namespace em
