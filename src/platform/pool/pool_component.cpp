/*
 * Wraps an ObjectPool as a component and adds a limit on copies out at once. Each Take asks
 * MayTake first, then forwards to the pool and raises taken_ if a copy came back; a successful
 * Return lowers it. Because copies destroyed by the game go unnoticed, taken_ can run high until
 * MayTake recounts.
 */
#include "platform/pool/pool_component.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"
#include "platform/core/log.h"

namespace em {

void ObjectPoolComponent::Reflect(TypeBuilder<ObjectPoolComponent>& t) {
    t.Field("prototype", &ObjectPoolComponent::prototype)
        .Field("preload", &ObjectPoolComponent::preload, {0, 10000})
        .Field("capacity", &ObjectPoolComponent::capacity, {0, 10000})
        .Field("whenFull", &ObjectPoolComponent::whenFull)
        .Operation("Spawn", &ObjectPoolComponent::Spawn)
        .Operation("Return", &ObjectPoolComponent::Return);
}

void ObjectPoolComponent::OnWake() {
    Pool().Prewarm(preload);
}

void ObjectPoolComponent::OnDestroy() {
    pool_.reset();
}

ObjectPool& ObjectPoolComponent::Pool() {
    // Built on first use, so a Take that comes before OnWake works too. The prototype is read at
    // that moment; changing the field later does not affect an existing pool.
    if (!pool_) pool_ = std::make_unique<ObjectPool>(prototype, &GetTransform());
    return *pool_;
}

bool ObjectPoolComponent::MayTake() {
    // Copies the game destroyed while out no longer count.
    if (capacity <= 0 || taken_ < capacity || (taken_ = Pool().TakenCount()) < capacity)
        return true;
    if (!warnedFull_) {
        warnedFull_ = true;
        Log::Warning(whenFull == PoolWhenFull::Grow
                         ? fmt::format("Pool '{}' of '{}' is full ({} out, capacity {}): it grows "
                                       "beyond its capacity",
                                       GetGameObject().Name(), prototype.Path(), taken_, capacity)
                         : fmt::format("Pool '{}' of '{}' is full ({} out, capacity {}): Take "
                                       "refused (later refusals are not logged)",
                                       GetGameObject().Name(), prototype.Path(), taken_, capacity),
                     this);
    }
    return whenFull == PoolWhenFull::Grow;
}

GameObject* ObjectPoolComponent::Take(const glm::vec3& position, Transform* parent) {
    if (!MayTake()) return nullptr;
    GameObject* o = Pool().Take(position, parent);
    // Adds 1 for a copy and 0 for nullptr.
    taken_ += o != nullptr;
    return o;
}

GameObject* ObjectPoolComponent::Take(const glm::vec3& position, const glm::quat& rotation,
                                      Transform* parent) {
    if (!MayTake()) return nullptr;
    GameObject* o = Pool().Take(position, rotation, parent);
    taken_ += o != nullptr;
    return o;
}

bool ObjectPoolComponent::Return(GameObject* object) {
    if (!Pool().Return(object)) return false;
    if (taken_ > 0) --taken_;
    return true;
}

void ObjectPoolComponent::Spawn() {
    // Passes no parent, so the copy goes under the pool's own object.
    Take(GetTransform().Position());
}

}  // namespace em
