#pragma once
// What core code reaches of the running frame loop: the active scene, the sequence scheduler,
// the clock and the preference store. The engine (platform/engine) fills it while it lives, so
// core depends on nothing above it; game code goes through the facades (Time::,
// GameObject::Create, Destroy, StartSequence, Prefs::).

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

    /// The running one; throws logic_error when no engine exists.
    static Runtime& Current();
    static bool Exists();
    /// Makes `runtime` current and returns the one it replaces (engines nest in tests).
    static Runtime* Install(Runtime* runtime);
};

}  // namespace em
