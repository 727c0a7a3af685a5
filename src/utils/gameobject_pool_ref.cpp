#include "utils/gameobject_pool_ref.h"

#include "platform/content/reflection.h"
#include "platform/core/log.h"
#include "platform/pool/object_pool.h"

namespace em {

void GameobjectPoolRef::Reflect(TypeBuilder<GameobjectPoolRef>&) {}

GameObject* GameobjectPoolRef::Take(const glm::vec3& position, const glm::quat& rotation,
                                    Transform* parent) {
    ObjectPool* pool = Pool();
    if (!pool) {
        Log::Error("GameobjectPoolRef '" + std::string(Name()) +
                   "': no pool is set; nothing taken");
        return nullptr;
    }
    return pool->Take(position, rotation, parent);
}

bool GameobjectPoolRef::Return(GameObject* object) {
    ObjectPool* pool = Pool();
    if (!pool || !object) return false;
    return pool->Return(object);
}

}  // namespace em
