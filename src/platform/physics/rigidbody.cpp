/*
 * Lets physics or code move the collider on the same game object by forwarding settings and motion
 * requests to the physics world. The component keeps the settings but no body: the collider
 * supplies the body id. Configure passes the settings on while a body is being described, and
 * OnEnable and SetKinematic restart a running collider. Gravity, collision detection and mass are
 * stored and also sent straight to the world.
 */
#include "platform/physics/rigidbody.h"

#include "platform/content/reflection.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"

namespace em {

Collider* Rigidbody::FindCollider() const {
    return GetGameObject().GetComponent<Collider>();
}

// Looked up on each call and not cached, because a collider restart can leave an earlier id out of
// date.
BodyId Rigidbody::Body() const {
    const Collider* c = FindCollider();
    return c ? c->Body() : BodyId{};
}

void Rigidbody::Configure(BodyDesc& d) const {
    if (!IsRunning()) return;  // a disabled rigidbody leaves the collider static
    d.type = isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    // Written for a kinematic body too: with mass 5, ApplyBodyType gives Bullet 0 while the type
    // is Kinematic and uses the 5 only for Dynamic.
    d.mass = mass;
    d.useGravity = useGravity;
    d.detectCollisions = detectCollisions;
}

void Rigidbody::OnEnable() {
    // The collider may have made its body before this component existed: rebuild it now.
    if (Collider* c = FindCollider(); c && c->IsRunning()) {
        c->OnDisable();
        c->OnEnable();
        // Configure does not write damping, so it is sent separately, after the restart, when
        // c->Body() names the current body.
        Physics::System().World().SetDamping(c->Body(), drag, angularDrag);
    }
}

void Rigidbody::SetKinematic(bool kinematic) {
    // Stored before the restart, because Configure reads this field to choose the body type.
    isKinematic = kinematic;
    if (Collider* c = FindCollider(); c && c->IsRunning()) {
        c->OnDisable();
        c->OnEnable();
    }
}

void Rigidbody::SetUseGravity(bool use) {
    // Kept in the field as well, so a later Configure call describes the body with the same
    // setting.
    useGravity = use;
    Physics::System().World().SetUseGravity(Body(), use);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    detectCollisions = detect;
    Physics::System().World().SetDetectCollisions(Body(), detect);
}

void Rigidbody::SetMass(float kg) {
    mass = kg;
    Physics::System().World().SetMass(Body(), kg);
}

glm::vec3 Rigidbody::Velocity() const {
    return Physics::System().World().GetLinearVelocity(Body());
}
void Rigidbody::SetVelocity(const glm::vec3& v) {
    Physics::System().World().SetLinearVelocity(Body(), v);
}
glm::vec3 Rigidbody::AngularVelocity() const {
    return Physics::System().World().GetAngularVelocity(Body());
}
void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    Physics::System().World().SetAngularVelocity(Body(), w);
}
void Rigidbody::AddForce(const glm::vec3& f, ForceMode mode) {
    Physics::System().World().AddForce(Body(), f, mode);
}
void Rigidbody::AddTorque(const glm::vec3& t, ForceMode mode) {
    Physics::System().World().AddTorque(Body(), t, mode);
}
void Rigidbody::MovePosition(const glm::vec3& p) {
    Physics::System().World().MovePosition(Body(), p);
}
void Rigidbody::MoveRotation(const glm::quat& q) {
    Physics::System().World().MoveRotation(Body(), q);
}
bool Rigidbody::IsSleeping() const {
    return Physics::System().World().IsSleeping(Body());
}

void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("detectCollisions", &Rigidbody::detectCollisions)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Operation("SetKinematic", &Rigidbody::SetKinematic);
}

}  // namespace em
