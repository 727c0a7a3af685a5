#pragma once
// ObjectPoolComponent: an object pool placed in content. Other components reference it
// ({"ref": "/Pools/Coins"} into a Ref<ObjectPoolComponent>, or {"find": "ObjectPoolComponent",
// "name": "Coins"} into a SceneRef) and take copies from it instead of instantiating.
//
//   { "type": "ObjectPoolComponent", "prototype": {"template": "templates/coin.json"},
//     "preload": 20, "capacity": 40, "whenFull": "Refuse" }
//
// `preload` copies are made when the pool wakes (inactive, under the pool's object: nothing in
// them wakes before its first Take). `capacity` is the most copies out at once (0: no limit).
// Beyond it the pool either grows (makes another copy anyway) or refuses (Take gives nullptr),
// as `whenFull` says; either way one log line says so, the first time it happens.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <memory>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"
#include "platform/pool/object_pool.h"

namespace em {

template <class T>
class TypeBuilder;

/// What a full pool does with one more Take.
enum class PoolWhenFull { Grow, Refuse };

class ObjectPoolComponent : public Component {
  public:
    static void Reflect(TypeBuilder<ObjectPoolComponent>& t);

    TemplateRef prototype;
    int preload = 0;
    int capacity = 0;  // most copies out at once; 0: no limit
    PoolWhenFull whenFull = PoolWhenFull::Grow;

    void OnWake() override;
    void OnDestroy() override;

    /// An active copy at a world position (with the prototype's rotation), under `parent`
    /// (nullptr: the pool's own object); nullptr when refused or there is nothing to copy.
    GameObject* Take(const glm::vec3& position, Transform* parent = nullptr);
    GameObject* Take(const glm::vec3& position, const glm::quat& rotation,
                     Transform* parent = nullptr);
    /// Gives a copy back; false (logged) when it did not come from this pool.
    bool Return(GameObject* object);
    /// Content operation: one copy at the pool's own position.
    void Spawn();

    int CreatedCount() const { return pool_ ? pool_->CreatedCount() : 0; }
    int IdleCount() const { return pool_ ? pool_->IdleCount() : 0; }
    int TakenCount() const { return taken_; }

  private:
    ObjectPool& Pool();
    bool MayTake();

    std::unique_ptr<ObjectPool> pool_;
    int taken_ = 0;  // copies handed out and not given back (kept here: Take stays O(1))
    bool warnedFull_ = false;
};

}  // namespace em
