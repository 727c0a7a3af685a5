/*
 * Lets a data asset hand out objects from a pool that lives in a scene. The setter component
 * stores the pool found on its own object into the asset when it wakes, and taking and returning
 * then forward to that pool. Both look the reference up on each call, so the setter has to wake
 * before the first object is taken.
 */
#include "utils/gameobject_pool_ref.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/pool/pool_component.h"

namespace em {

void GameobjectPoolRef::Reflect(TypeBuilder<GameobjectPoolRef>&) {
    // The pool lives in a scene, which a data asset cannot name: the setter fills it at run time.
}

ObjectPoolComponent* GameobjectPoolRef::GetPool() const {
    return pool.Get();
}

void GameobjectPoolRef::SetPool(ObjectPoolComponent* objectPool) {
    pool = objectPool;
}

GameObject* GameobjectPoolRef::Take(const glm::vec3& position, const glm::quat& rotation,
                                    Transform* parent) {
    ObjectPoolComponent* p = pool.Get();
    if (!p) {
        Log::Error("GameobjectPoolRef '" + std::string(Name()) +
                   "': no pool in this scene (no GameobjectPoolRefSetter woke); nothing taken");
        return nullptr;
    }
    return p->Take(position, rotation, parent);
}

bool GameobjectPoolRef::Return(GameObject* object) {
    ObjectPoolComponent* p = pool.Get();
    // Unlike Take, a missing pool is not logged here.
    if (!p || !object) return false;
    return p->Return(object);
}

void GameobjectPoolRefSetter::Reflect(TypeBuilder<GameobjectPoolRefSetter>& t) {
    t.Field("poolRef", &GameobjectPoolRefSetter::poolRef);
}

void GameobjectPoolRefSetter::OnWake() {
    if (!poolRef) {
        Log::Error("GameobjectPoolRefSetter: no poolRef is set", this);
        return;
    }
    ObjectPoolComponent* found = GetGameObject().GetComponent<ObjectPoolComponent>();
    if (!found) Log::Error("GameobjectPoolRefSetter: no ObjectPoolComponent on this object", this);
    // The result is stored even when null, which clears any pool set earlier; with several setters
    // on one asset, the last to wake wins.
    poolRef->SetPool(found);
}

}  // namespace em
