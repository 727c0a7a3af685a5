#pragma once
// Scene buttons for reloading the scene, with or without a transition, and for wiping every
// saved value (progress, money, upgrades) before reloading.
//
//   {"type": "Reset", "onFadeOff": [...]}
//   button onClick: {"target": {"ref": "/Menu", "component": "Reset"}, "call": "RELOAD_TRANSITION"}

#include "platform/content/callback_list.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class Reset : public Component {
  public:
    static void Reflect(TypeBuilder<Reset>& t);

    /// Called right before the reload.
    CallbackList<> onFadeOff;

    /// Deletes every key of the preference store, then reloads the active scene.
    void RESET_PLAYER_PREFS();
    /// onFadeOff, then reloads the active scene (at the end of the frame).
    void RELOAD();
    /// RELOAD behind the scene's transition cover; without a TransitionScreenManager, logs an
    /// error and reloads at once.
    void RELOAD_TRANSITION();

  private:
    void ReloadActiveScene();
};

}  // namespace em
