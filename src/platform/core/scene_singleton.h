#pragma once
// SceneSingleton<T>: the platform's base for a component of which the scene holds one (the
// level loader, the player, its controller, the transition screen). T::Instance() is the cached
// component while it lives; otherwise the first live, active T in the active scene, which is
// then cached; nullptr when there is none (nothing is made: a scene that needs one places it).
// Components being destroyed are passed by, so a lookup in the frame a level is replaced finds
// the new level's instance.
//
//   class Player : public SceneSingleton<Player> { ... };
//   if (Player* p = Player::Instance()) p->Init();

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace em {

template <class T>
class SceneSingleton : public Component {
  public:
    static T* Instance() {
        if (T* t = cached_.Get(); t && !t->IsDestroying()) return t;
        T* found = ActiveScene().template FindFirstObjectOfType<T>();
        cached_ = found;
        return found;
    }
    /// Whether Instance() finds one.
    static bool HasInstance() { return Instance() != nullptr; }

  private:
    static inline Ref<T> cached_;
};

}  // namespace em
