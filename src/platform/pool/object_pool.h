#pragma once
// ObjectPool: reuses copies of one prototype (gems, coins, hit effects) instead of creating and
// destroying them during play. Take hands out an active copy, making a new one only when none
// is waiting; Return deactivates a copy and keeps it for the next Take. Pools grow to the most
// copies ever out at once and never shrink.
//
// Waiting copies sit, inactive, under a holder object the pool creates below its parent. Copies
// made ahead of time (the initial size) are built under that inactive holder, so nothing in
// them wakes before its first Take. A copy taken again runs its OnEnable hooks again (OnWake
// only ever once); its fields keep whatever values they had when it came back.

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>
#include <string>
#include <vector>

#include "platform/content/template_ref.h"
#include "platform/core/game_object.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace em {

class ObjectPool {
  public:
    /// Copies of a template's prototype (or of any tree a TemplateRef names). `parent` holds
    /// the waiting copies and is where Take puts copies by default (nullptr: the top of the
    /// active scene); it is referenced, not owned. `initialSize` copies are made now.
    explicit ObjectPool(TemplateRef prototype, Transform* parent = nullptr, int initialSize = 0);
    /// Copies of a live object. The object is referenced, not owned; keep it alive (an inactive
    /// object in the scene is the usual prototype) for as long as the pool may grow.
    explicit ObjectPool(const GameObject& prototype, Transform* parent = nullptr,
                        int initialSize = 0);
    /// Destroys the waiting copies (at the end of the frame); copies still out stay with the
    /// game.
    ~ObjectPool();
    ObjectPool(const ObjectPool&) = delete;
    ObjectPool& operator=(const ObjectPool&) = delete;

    // Taking and returning ----------------------------------------------------------------
    /// An active copy at world `position`, with the prototype's rotation and scale, under
    /// `parent` (nullptr: the pool's parent). A waiting copy when there is one, else a new
    /// one. nullptr (logged) when the prototype is gone.
    GameObject* Take(const glm::vec3& position, Transform* parent = nullptr);
    /// The same at a world `rotation`.
    GameObject* Take(const glm::vec3& position, const glm::quat& rotation,
                     Transform* parent = nullptr);
    /// Deactivates `object` (its components get OnDisable) and keeps it for a later Take.
    /// False (logged) when it is not a copy out of this pool (never taken, or already back).
    bool Return(GameObject* object);
    /// Makes copies until at least `count` are waiting, without waking them.
    void Prewarm(int count);

    // Counts ------------------------------------------------------------------------------
    /// Copies made so far; grows only.
    int CreatedCount() const { return created_; }
    /// Copies waiting for a Take (those destroyed meanwhile by the game are not counted).
    int IdleCount() const;
    /// Copies out in the game and still alive.
    int TakenCount() const;
    /// Where the pool keeps its copies; nullptr at the top of the scene or once destroyed.
    Transform* Parent() const { return parent_.Get(); }

  private:
    struct Member {
        Ref<GameObject> object;
        bool idle = false;
    };

    GameObject* TakeAt(const glm::vec3& position, const glm::quat* rotation, Transform* parent);
    GameObject* Holder();
    Member* FindMember(const GameObject& object);

    TemplateRef prototype_;
    Ref<Transform> parent_;  // once it dies, copies and the holder go to the top of the scene
    Ref<GameObject> holder_;
    std::vector<Member> members_;  // every copy made, in creation order
    std::vector<size_t> idle_;     // indices into members_, the last returned on top
    int created_ = 0;
};

}  // namespace em
