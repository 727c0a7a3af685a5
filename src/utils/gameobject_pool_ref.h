#pragma once
// GameobjectPoolRef: a data asset through which code that holds only the asset reaches the
// object pool of the current scene (the damage labels of a life bar). GameobjectPoolRefSetter,
// placed beside the pool in the scene, fills it when it wakes. The reference is checked: after
// the scene that held the pool is unloaded the asset reads as empty until the next setter
// wakes, and Take / Return log and do nothing meanwhile.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/data_asset.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class GameObject;
class Transform;
class ObjectPool;

class GameobjectPoolRef : public DataAsset {
  public:
    static void Reflect(TypeBuilder<GameobjectPoolRef>& t);

    /// The pool of the current scene; nullptr when none is set, or once `owner` (the object
    /// that keeps the pool) is gone.
    ObjectPool* Pool() const { return owner_ ? pool_ : nullptr; }
    /// Points the asset at `pool`, kept alive by `owner`.
    void SetPool(ObjectPool* pool, const Object& owner) {
        pool_ = pool;
        owner_ = const_cast<Object*>(&owner);
    }

    /// A copy at a world position and rotation under `parent`; nullptr (logged) without a pool.
    GameObject* Take(const glm::vec3& position, const glm::quat& rotation, Transform* parent);
    /// Gives a copy back; false (logged) without a pool or for a copy not out of it.
    bool Return(GameObject* object);

  private:
    ObjectPool* pool_ = nullptr;  // read only while owner_ lives
    Ref<Object> owner_;
};

}  // namespace em
