/*
 * Lends out reusable copies of templates through a registry of two maps: template key to the
 * manager serving it, and copy key to the template key it came from. Spawn finds or makes the
 * manager, takes a copy from its Pool and records its origin; Release follows the two maps back to
 * that Pool. The Pool calls OnSpawned and OnReleased on the copy, which show and hide it. A
 * particle copy releases itself when its effect stops. A manager can serve once it has woken,
 * since its Pool is made then.
 */
#include "feedback/tamsel_pool.h"

#include <fmt/format.h>

#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"

namespace em {

namespace {

uint64_t KeyOfTemplate(const TemplateRef& prefab) {
    const GameObject* proto = prefab.Prototype();
    return proto ? ObjectKey(*proto) : 0;
}

}  // namespace

// Poolable components -------------------------------------------------------------------------

void PoolableComponent::Reflect(TypeBuilder<PoolableComponent>& t) {
    t.Field("parentToPool", &PoolableComponent::parentToPool)
        .Field("poolRoot", &PoolableComponent::poolRoot);
}

void PoolableObject::Reflect(TypeBuilder<PoolableObject>& t) {
    t.Base<PoolableComponent>();
}

void PoolableObject::OnSpawned() {
    // With parentToPool off, the copy keeps the parent it had when it was released.
    if (parentToPool) GetTransform().SetParent(nullptr);
    GetGameObject().SetActive(true);
}

void PoolableObject::OnReleased() {
    GetGameObject().SetActive(false);
    if (parentToPool) GetTransform().SetParent(poolRoot.Get());
}

void PoolableParticle::Reflect(TypeBuilder<PoolableParticle>& t) {
    t.Base<PoolableComponent>();
}

void PoolableParticle::OnWake() {
    _particleSystem = GetGameObject().GetComponent<ParticleSystem>();
}

void PoolableParticle::OnSpawned() {
    GetGameObject().SetActive(true);
    if (_particleSystem) _particleSystem->Play(true);
}

void PoolableParticle::OnReleased() {
    if (parentToPool) GetTransform().SetParent(poolRoot.Get());
    GetGameObject().SetActive(false);
}

void PoolableParticle::OnParticleSystemStopped() {
    // Pool::Release takes the copy off its in-use list before calling OnReleased, so a second stop
    // report for the same use is refused there.
    TamselPool::Release(&GetGameObject());
}

// PoolManager ---------------------------------------------------------------------------------

void PoolManager::Reflect(TypeBuilder<PoolManager>& t) {
    t.Field("Prefab", &PoolManager::Prefab)
        .Field("preload", &PoolManager::preload, {0, 10000})
        .Field("capacity", &PoolManager::capacity, {0, 10000});
}

void PoolManager::OnWake() {
    // The pool takes its own copy of preload and capacity, so later changes to these fields do not
    // reach it. It is made before registering, so whoever finds this manager finds its pool too.
    pool = std::make_unique<Pool<PoolableComponent>>(
        [this](Pool<PoolableComponent>& p) { return MakeCopy(p); }, preload, capacity);
    TamselPool::RegisterPool(Prefab, this);
}

void PoolManager::OnDestroy() {
    // RegisterPool refuses a second manager for the same template, and the end of that one must
    // not erase the entry of the one that serves.
    if (TamselPool::ManagerOf(Prefab) == this) TamselPool::UnRegisterPool(Prefab);
}

// Works on the pool it is handed, since the member is still null while the Pool constructor makes
// the preloaded copies. The name counts the copies held so far: with 3 in use and none free, the
// next ends in "_3".
PoolableComponent* PoolManager::MakeCopy(Pool<PoolableComponent>& p) {
    const GameObject* proto = Prefab.Prototype();
    if (!proto) return nullptr;  // no template yet: nothing to copy
    // Named before it joins the pool, so the first copy ends in "_0".
    const std::string name = fmt::format("{0}_{1}", proto->Name(), p.TotalCount());
    GameObject* clone = Instantiate(Prefab);
    if (!clone) return nullptr;
    clone->SetName(name);
    PoolableComponent* poolable = clone->GetComponent<PoolableComponent>();
    if (!poolable) poolable = clone->AddComponent<PoolableObject>();
    if (!poolable->poolRoot.WasSet()) poolable->poolRoot = &GetTransform();
    return poolable;
}

// TamselPool ----------------------------------------------------------------------------------

void TamselPool::Init() {
    _pools.clear();
    _instanceToPrefab.clear();
}

PoolManager* TamselPool::ManagerOf(const TemplateRef& prefab) {
    const auto it = _pools.find(KeyOfTemplate(prefab));
    return it == _pools.end() ? nullptr : it->second.Get();
}

void TamselPool::RegisterPool(const TemplateRef& prefab, PoolManager* poolManager) {
    if (!prefab) return;
    const uint64_t key = KeyOfTemplate(prefab);
    auto it = _pools.find(key);
    if (it != _pools.end() && it->second) return;  // the first registration stands
    _pools[key] = poolManager;
}

void TamselPool::UnRegisterPool(const TemplateRef& prefab) {
    if (!prefab) return;
    _pools.erase(KeyOfTemplate(prefab));
}

GameObject* TamselPool::Spawn(const TemplateRef& prefab) {
    if (!prefab) {
        Log::Error("TamselPool.Spawn: no template given");
        return nullptr;
    }
    PoolManager* manager = ManagerOf(prefab);
    if (!manager || !manager->GetPool()) {
        GameObject* holder = GameObject::Create(std::string(prefab.Prototype()->Name()) + " Pool");
        // AddComponent must wake the manager at once, because its pool is used below. Prefab is
        // still unset at that moment, so the manager's own RegisterPool call returns early and the
        // registration has to be made here.
        manager = holder->AddComponent<PoolManager>();
        manager->Prefab = prefab;
        UnRegisterPool(prefab);  // a dead manager's entry
        RegisterPool(prefab, manager);
    }
    PoolableComponent* copy = manager->GetPool()->Spawn();
    if (!copy) {
        Log::Error("Not enough capacity in pool to instantiate : " +
                   std::string(prefab.Prototype()->Name()));
        return nullptr;
    }
    // A reused copy already has its entry, which stays through Release, and try_emplace leaves it
    // alone.
    _instanceToPrefab.try_emplace(ObjectKey(copy->GetGameObject()), KeyOfTemplate(prefab));
    return &copy->GetGameObject();
}

GameObject* TamselPool::Spawn(const TemplateRef& original, const glm::vec3& position,
                              const glm::quat& rotation) {
    GameObject* o = Spawn(original);
    if (o) o->GetTransform().SetPositionAndRotation(position, rotation);
    return o;
}

GameObject* TamselPool::Spawn(const TemplateRef& original, const glm::vec3& position,
                              const glm::quat& rotation, Transform* parent) {
    GameObject* o = Spawn(original);
    if (!o) return nullptr;
    o->GetTransform().SetParent(parent, true);
    o->GetTransform().SetPositionAndRotation(position, rotation);
    return o;
}

GameObject* TamselPool::Spawn(const TemplateRef& original, Transform* parent,
                              bool instantiateInWorldSpace) {
    GameObject* o = Spawn(original);
    if (o) o->GetTransform().SetParent(parent, instantiateInWorldSpace);
    return o;
}

// Objects without an entry are ignored. If the manager has been replaced since the copy was
// spawned, the key leads to the new one, whose pool refuses a copy it does not hold.
void TamselPool::Release(GameObject* gameObject) {
    if (!gameObject) return;
    const auto copy = _instanceToPrefab.find(ObjectKey(*gameObject));
    if (copy == _instanceToPrefab.end()) return;
    const auto manager = _pools.find(copy->second);
    if (manager == _pools.end() || !manager->second || !manager->second->GetPool()) return;
    if (auto* poolable = gameObject->GetComponent<PoolableComponent>())
        manager->second->GetPool()->Release(poolable);
}

// ParticleSpawner -----------------------------------------------------------------------------

void ParticleSpawner::Reflect(TypeBuilder<ParticleSpawner>& t) {
    t.Field("particlePrefab", &ParticleSpawner::particlePrefab)
        .Operation("Spawn", static_cast<void (ParticleSpawner::*)()>(&ParticleSpawner::Spawn));
}

void ParticleSpawner::Spawn() {
    Spawn(GetTransform().Position());
}

void ParticleSpawner::Spawn(const glm::vec3& position) {
    // The quaternion is written w first, so this is the identity rotation: the copy does not take
    // on the spawner's turn.
    TamselPool::Spawn(particlePrefab, position, glm::quat(1, 0, 0, 0), &GetTransform());
}

}  // namespace em
