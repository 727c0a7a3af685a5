#pragma once
// Scene-wide managers reached through a static Instance(): the cached component while it is
// alive; otherwise the first live, active one in the loaded scene (cached); otherwise a new
// object named after the type, carrying a new one. A destroyed instance counts as absent.

#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"

namespace em {

/// The name a made-on-demand instance's object gets: the type's content name when it was
/// registered, else its C++ name.
std::string SingletonObjectName(const std::type_info& type);

template <class T>
class Singleton : public Component {
  public:
    static T* Instance() {
        if (T* t = cached_.Get()) return t;
        T* found = Engine::Current().ActiveScene().template FindFirstObjectOfType<T>();
        if (!found) {
            GameObject* o = GameObject::Create(SingletonObjectName(typeid(T)));
            found = o->template AddComponent<T>();
        }
        cached_ = found;
        return found;
    }
    /// Whether an instance is cached and alive (never makes one).
    static bool HasInstance() { return static_cast<bool>(cached_); }

  private:
    static inline Ref<T> cached_;
};

}  // namespace em
