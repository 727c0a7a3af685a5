#pragma once
// The pool registry behind editor-wired effects: TamselPool hands out copies of a template from
// one PoolManager per template (made on the fly the first time a template is asked for), a
// copy's poolable component hears when it is spawned and released, and ParticleSpawner takes
// particle copies that give themselves back when their effect has finished.
//
//   {"type": "ParticleSpawner", "particlePrefab": {"template": "templates/fx/sparkle.json"}}
//   ... "onHit": [{"target": {"ref": "Sparkles"}, "call": "Spawn"}]
//
// The template of a ParticleSpawner carries a PoolableParticle beside its ParticleSystem.

#include <cstdint>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/particles/particle_system.h"

namespace em {

template <class T>
class TypeBuilder;
class Transform;

/// What a pooled copy hears.
class IPoolable {
  public:
    virtual void OnSpawned() = 0;
    virtual void OnReleased() = 0;

  protected:
    ~IPoolable() = default;
};

/// Copies in use and free copies of one kind, made by a factory. With a capacity (not 0) no
/// more than that many are in use at once. T is a scene object type that is also IPoolable.
template <class T>
class Pool {
  public:
    using Factory = std::function<T*(Pool&)>;

    /// Makes `preload` copies up front (at most `capacity` when there is one), all free.
    Pool(Factory factory, int preload, int capacity)
        : _factory(std::move(factory)), _preload(preload), _capacity(capacity) {
        if (_capacity != 0) _preload = std::min(_preload, _capacity);
        for (int i = 0; i < _preload; ++i) {
            T* copy = _factory(*this);
            if (!copy) break;
            released.emplace_back(copy);
            copy->OnReleased();
        }
    }

    /// A free copy, else a new one while under capacity; nullptr when the capacity is used up.
    T* Spawn() {
        Prune();
        T* copy = nullptr;
        if (!released.empty()) {
            copy = released.back().Get();
            released.pop_back();
        } else if (_capacity == 0 || SpawnedCount() < _capacity) {
            copy = _factory(*this);
            if (!copy) return nullptr;
        } else {
            return nullptr;
        }
        spawned.emplace_back(copy);
        copy->OnSpawned();
        return copy;
    }

    /// Frees a copy in use. A copy that is not in use (never spawned, or released already) is
    /// refused (false): releasing it twice would hand it out twice.
    bool Release(T* obj) {
        auto it = std::find_if(spawned.begin(), spawned.end(),
                               [obj](const Ref<T>& r) { return r.Get() == obj; });
        if (!obj || it == spawned.end()) return false;
        spawned.erase(it);
        released.emplace_back(obj);
        obj->OnReleased();
        return true;
    }

    int TotalCount() const { return SpawnedCount() + ReleasedCount(); }
    int SpawnedCount() const { return static_cast<int>(spawned.size()); }
    int ReleasedCount() const { return static_cast<int>(released.size()); }

  private:
    void Prune() {
        std::erase_if(spawned, [](const Ref<T>& r) { return !r; });
        std::erase_if(released, [](const Ref<T>& r) { return !r; });
    }

    // Copies in use and free copies; copies the game destroyed are dropped on the next Spawn.
    std::vector<Ref<T>> spawned;
    std::vector<Ref<T>> released;
    Factory _factory;
    int _preload;
    int _capacity;
};

/// A pooled copy's side of the pool.
class PoolableComponent : public Component, public IPoolable {
  public:
    static void Reflect(TypeBuilder<PoolableComponent>& t);

    /// Whether free copies wait under `poolRoot` (else they stay where they were).
    bool parentToPool = false;
    /// Where free copies wait; the manager's own object when left unset.
    Ref<Transform> poolRoot;
};

/// The default poolable: shown when spawned, hidden when released.
class PoolableObject : public PoolableComponent {
  public:
    static void Reflect(TypeBuilder<PoolableObject>& t);
    void OnSpawned() override;
    void OnReleased() override;
};

/// A particle copy that plays when spawned and gives itself back once its effect has finished.
class PoolableParticle : public PoolableComponent, public ParticleStopListener {
  public:
    static void Reflect(TypeBuilder<PoolableParticle>& t);

    void OnWake() override;
    void OnSpawned() override;
    void OnReleased() override;
    void OnParticleSystemStopped() override;

  private:
    Ref<ParticleSystem> _particleSystem;  // the effect on this object, found when it wakes
};

/// Serves one template: a Pool of its copies.
class PoolManager : public Component {
  public:
    static void Reflect(TypeBuilder<PoolManager>& t);

    /// The template whose copies it makes.
    TemplateRef Prefab;
    /// Copies made up front.
    int preload = 0;
    /// Most copies in use at once; 0: no limit.
    int capacity = 0;

    /// Makes the pool and registers it for Prefab (when set).
    void OnWake() override;
    /// Unregisters Prefab.
    void OnDestroy() override;

    /// The pool, made when the component wakes; none before.
    Pool<PoolableComponent>* GetPool() const { return pool.get(); }

  private:
    PoolableComponent* MakeCopy(Pool<PoolableComponent>& pool);
    std::unique_ptr<Pool<PoolableComponent>> pool;
};

/// The registry: which manager serves which template, and which template a copy came from.
class TamselPool {
  public:
    /// Forgets every registration.
    static void Init();
    /// Registers `poolManager` for `prefab`, unless one is registered already.
    static void RegisterPool(const TemplateRef& prefab, PoolManager* poolManager);
    static void UnRegisterPool(const TemplateRef& prefab);
    /// A copy of `prefab` from its manager (made on the fly, named "<template> Pool"); nullptr
    /// (logged) when the manager's capacity is used up.
    static GameObject* Spawn(const TemplateRef& prefab);
    static GameObject* Spawn(const TemplateRef& original, const glm::vec3& position,
                             const glm::quat& rotation);
    /// Parented under `parent` keeping its world placement, then placed.
    static GameObject* Spawn(const TemplateRef& original, const glm::vec3& position,
                             const glm::quat& rotation, Transform* parent);
    /// Parented under `parent`, keeping its world placement when `instantiateInWorldSpace`.
    static GameObject* Spawn(const TemplateRef& original, Transform* parent,
                             bool instantiateInWorldSpace = false);
    /// Gives a copy back to the manager of its template; anything else is ignored.
    static void Release(GameObject* gameObject);

    /// The manager serving `prefab`, or nullptr.
    static PoolManager* ManagerOf(const TemplateRef& prefab);

  private:
    static inline std::unordered_map<uint64_t, Ref<PoolManager>> _pools;
    static inline std::unordered_map<uint64_t, uint64_t> _instanceToPrefab;
};

/// Takes copies of one particle template from the registry, at its own position or another.
class ParticleSpawner : public Component {
  public:
    static void Reflect(TypeBuilder<ParticleSpawner>& t);

    /// The template (its root carries a PoolableParticle); editor-set.
    TemplateRef particlePrefab;

    /// A copy at this object's position, under this object.
    void Spawn();
    /// A copy at world `position`, under this object.
    void Spawn(const glm::vec3& position);
};

}  // namespace em
