#pragma once
// Scene-wide managers reached through a static Instance(): the cached component while it is
// alive; otherwise the first live, active one in the loaded scene (cached); otherwise a new
// object named after the type, carrying a new one, with one information line in the log naming
// the type (so a manager the scene lacks is visible). A destroyed instance, or one queued for
// destroy, counts as absent.

#include <string>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace em {

/// The name a made-on-demand instance's object gets: the type's content name when it was
/// registered, else its C++ name.
std::string SingletonObjectName(const std::type_info& type);

template <class T>
class Singleton : public Component {
  public:
    static T* Instance() {
        if (T* t = cached_.Get(); t && !t->IsDestroying()) return t;
        T* found = ActiveScene().template FindFirstObjectOfType<T>();
        if (!found) {
            const std::string name = SingletonObjectName(typeid(T));
            Log::Info("No " + name + " in the scene: made one on a new object '" + name + "'");
            GameObject* o = GameObject::Create(name);
            found = o->template AddComponent<T>();
        }
        cached_ = found;
        return found;
    }
    /// Whether an instance is cached and alive (never makes one).
    static bool HasInstance() {
        const T* t = cached_.Get();
        return t && !t->IsDestroying();
    }

  private:
    static inline Ref<T> cached_;
};

}  // namespace em
