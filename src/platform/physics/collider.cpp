/*
 * Ties one physics body to each collider component. Enabling it, or refreshing its shape, builds a
 * fresh body description from the fields, the object's layer and world scale, and any Rigidbody
 * beside it, and hands that to the world. The body is made on the first enable, only switched off
 * by a disable, and freed on destroy. Subclasses fill in the shape part alone.
 */
#include "platform/physics/collider.h"

#include "platform/content/reflection.h"

#include "platform/core/game_object.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace em {

uint64_t Collider::Key() const {
    return ObjectKey(*this);
}

Collider* Collider::FromKey(uint64_t key) {
    return static_cast<Collider*>(ObjectFromKey(key));  // bodies only carry colliders' keys
}

Rigidbody* Collider::AttachedRigidbody() const {
    return GetGameObject().GetComponent<Rigidbody>();
}

// A collider is static unless a Rigidbody says otherwise: the Rigidbody gets the description last,
// so its settings override the defaults written here.
BodyDesc Collider::Describe() const {
    BodyDesc d;
    FillShape(d);
    d.center = center;
    d.isTrigger = isTrigger;
    d.layer = GetGameObject().Layer();
    d.userId = Key();
    d.scale = GetTransform().LossyScale();
    d.type = BodyType::Static;
    if (const Rigidbody* rb = AttachedRigidbody()) rb->Configure(d);
    return d;
}

void Collider::OnEnable() {
    PhysicsSystem& ps = Physics::System();
    const BodyDesc d = Describe();
    Transform& t = GetTransform();
    // A body left from an earlier enable is reused, which keeps its BodyId. Fields and pose may
    // have changed while it was off, so all are written before it is switched on.
    if (ps.World().IsValid(body_)) {
        ps.World().SetShape(body_, d);
        ps.World().SetBodyType(body_, d.type);
        ps.World().SetPose(body_, t.Position(), t.Rotation());
        ps.World().SetEnabled(body_, true);
    } else {
        body_ = ps.World().CreateBody(d, t.Position(), t.Rotation());
    }
    cachedLayer_ = d.layer;
    cachedScale_ = d.scale;
    // The flag pairs each WatchMoves(true) with one WatchMoves(false), even if enable or disable
    // runs twice.
    if (!watching_) {
        t.WatchMoves(true);
        watching_ = true;
    }
    if (d.type == BodyType::Dynamic) ps.AddDynamic(*this);
}

void Collider::OnDisable() {
    PhysicsSystem& ps = Physics::System();
    ps.World().SetEnabled(body_, false);  // triggers it was in report the exit next step
    // Called whatever the body's type, so nothing here depends on the Rigidbody still being
    // present or unchanged.
    ps.RemoveDynamic(*this);
    if (watching_) {
        GetTransform().WatchMoves(false);
        watching_ = false;
    }
}

void Collider::OnDestroy() {
    PhysicsSystem& ps = Physics::System();
    ps.World().DestroyBody(body_);
    ps.RemoveDynamic(*this);
    body_ = {};
}

void Collider::SetTrigger(bool trigger) {
    isTrigger = trigger;
    Physics::System().World().SetTrigger(body_, trigger);
}

void Collider::SetCenter(const glm::vec3& c) {
    center = c;
    RefreshShape();
}

void Collider::RefreshShape() {
    PhysicsWorld& w = Physics::System().World();
    const BodyDesc d = Describe();
    w.SetShape(body_, d);
    w.SetTrigger(body_, d.isTrigger);
}

void BoxCollider::FillShape(BodyDesc& d) const {
    d.shape = ShapeKind::Box;
    // Bullet-style half sizes, sign dropped: size (2, -4, 1) gives (1, 2, 0.5).
    d.halfExtents = glm::abs(size) * 0.5f;
}

void SphereCollider::FillShape(BodyDesc& d) const {
    d.shape = ShapeKind::Sphere;
    d.radius = radius;
}

void CapsuleCollider::FillShape(BodyDesc& d) const {
    d.shape = ShapeKind::Capsule;
    d.radius = radius;
    d.height = height;
    d.capsuleAxis = direction;
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>()
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
}

}  // namespace em
