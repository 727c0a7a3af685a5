/*
 * Reloads the active scene by its index, optionally after wiping the preference store or behind a
 * transition cover. The three public operations all end in ReloadActiveScene, which logs an error
 * and leaves the scene alone when it has no index to load.
 */
#include "flow/reset.h"

#include "flow/transition_screen_manager.h"
#include "platform/content/reflection.h"
#include "platform/content/scene_manager.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"

namespace em {

void Reset::Reflect(TypeBuilder<Reset>& t) {
    t.Field("onFadeOff", &Reset::onFadeOff)
        .Operation("RESET_PLAYER_PREFS", &Reset::RESET_PLAYER_PREFS)
        .Operation("RELOAD", &Reset::RELOAD)
        .Operation("RELOAD_TRANSITION", &Reset::RELOAD_TRANSITION);
}

void Reset::ReloadActiveScene() {
    if (!SceneManager::Exists()) {
        Log::Error("Reset: no scene manager; nothing to reload", this);
        return;
    }
    SceneManager& scenes = SceneManager::Current();
    const int index = scenes.ActiveSceneIndex();
    if (index < 0) {
        Log::Error("Reset: the active scene did not come from the content; nothing to reload",
                   this);
        return;
    }
    Trace::Write("scene_reload", {{"index", index}});
    scenes.LoadScene(index);
}

void Reset::RESET_PLAYER_PREFS() {
    // The wipe comes before the reload so that the new scene reads defaults, such as level number
    // 0. It happens even if the reload then fails, and onFadeOff is not raised on this path.
    Prefs::DeleteAll();
    Trace::Write("prefs_reset");
    ReloadActiveScene();
}

void Reset::RELOAD() {
    // Listeners run while the old scene is still in place, and they are called even when there
    // turns out to be nothing to reload.
    onFadeOff.Invoke();
    ReloadActiveScene();
}

void Reset::RELOAD_TRANSITION() {
    TransitionScreenManager* manager = TransitionScreenManager::Instance();
    if (!manager) {
        Log::Error("Reset: no TransitionScreenManager in the scene; reloading without a cover",
                   this);
        RELOAD();
        return;
    }
    // The transition may call back after this component is gone, so the callback holds a Ref
    // instead of this and does nothing if the component no longer exists.
    Ref<Reset> self(this);
    manager->TriggerTransition(std::function<void()>([self] {
        if (Reset* r = self.Get()) r->RELOAD();
    }));
}

}  // namespace em
