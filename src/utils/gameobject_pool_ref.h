#pragma once
// GameobjectPoolRef: a data asset through which code that holds only the asset reaches the
// object pool of the current scene (the damage labels of a life bar). GameobjectPoolRefSetter,
// placed beside the pool in the scene, fills it when it wakes. The reference is checked: once
// the scene that held the pool is unloaded the asset reads as empty until the next setter
// wakes, and Take logs and returns nothing meanwhile.
//
//   data/feedback/DamageLabels.json:  { "type": "GameobjectPoolRef" }
//   { "name": "DamageLabelPool", "components": [
//       { "type": "ObjectPoolComponent", "prototype": { "template":
//       "templates/feedback/damage_label.json" } }, { "type": "GameobjectPoolRefSetter", "poolRef":
//       { "asset": "DamageLabels" } } ] }

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/data_asset.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class GameObject;
class Transform;
class ObjectPoolComponent;

class GameobjectPoolRef : public DataAsset {
  public:
    static void Reflect(TypeBuilder<GameobjectPoolRef>& t);

    /// The pool it refers to; reads as empty once that pool is destroyed.
    ObjectPoolComponent* GetPool() const;
    /// Set by GameobjectPoolRefSetter as its scene wakes.
    void SetPool(ObjectPoolComponent* objectPool);

    /// A copy at a world position and rotation under `parent`; nullptr (logged) without a pool.
    GameObject* Take(const glm::vec3& position, const glm::quat& rotation, Transform* parent);
    /// Gives a copy back; false without a pool (or, logged, for a copy not out of it).
    bool Return(GameObject* object);

  private:
    Ref<ObjectPoolComponent> pool;
};

/// Stores the object pool on its own object into `poolRef` when it wakes.
class GameobjectPoolRefSetter : public Component {
  public:
    static void Reflect(TypeBuilder<GameobjectPoolRefSetter>& t);

    GameobjectPoolRef* poolRef = nullptr;

    void OnWake() override;
};

}  // namespace em
