#pragma once
// What core code and the scene loader reach of the running frame loop: the active scene, the
// sequence scheduler, the clock, the preference store and the replacing of the active scene.
// The engine (platform/engine) fills it while it lives, so nothing below the engine names it;
// game code goes through the facades (Time::, GameObject::Create, Destroy, StartSequence,
// Prefs::, SceneManager). The facilities' own states are reached through CurrentInstance<T>.

#include <functional>
#include <string>

namespace em {

class Scene;
class SequenceScheduler;
struct TimeState;
class PreferenceStore;

struct Runtime {
    Scene* scene = nullptr;
    SequenceScheduler* sequences = nullptr;
    TimeState* time = nullptr;
    PreferenceStore* preferences = nullptr;
    /// Replaces the active scene with a fresh one named `name`: the old scene's objects are
    /// destroyed (kept-alive trees move over first), `fill` makes the new scene's objects, then
    /// what they registered settles (their colliders join physics at once).
    std::function<Scene&(std::string name, int buildIndex, const std::function<void(Scene&)>& fill)>
        replaceScene;

    /// The running one; throws logic_error when no engine exists.
    static Runtime& Current();
    static bool Exists();
    /// Makes `runtime` current and returns the one it replaces (engines nest in tests).
    static Runtime* Install(Runtime* runtime);
};

}  // namespace em
