#pragma once
// The engine: owns the active scene, the clock, the sequence scheduler and the platform
// facilities, and runs one frame as a list of named phases:
//
//   input → time → first-frame hooks → physics steps (each: physics-step hooks, simulation,
//   trigger and collision notifications, sequences waiting for a step) → every-frame hooks →
//   sequences and tweens → late-frame hooks → deferred destroys → preference flush → render
//
// One engine exists at a time; Engine::Current() reaches it (game code goes through the small
// facades: Time::, GameObject::Create, Destroy, Input::, Physics::, Tweens::, ...). Nothing
// below this folder names the engine: while it lives it fills core's Runtime and installs each
// facility's state as that facility's CurrentInstance, and an engine made inside another (in
// tests) hands them back to the outer one when it goes.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/current_instance.h"
#include "platform/core/preference_store.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/sequence_scheduler.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/particles/particle_world.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_registry.h"
#include "platform/tween/tween_engine.h"

namespace em {

struct EngineOptions {
    uint64_t seed = 1;
    /// Folder of the preference store; empty keeps preferences in memory only.
    std::filesystem::path saveDir;
    /// File name of the preference store inside saveDir.
    std::string preferencesFile = "preferences.json";
};

/// The named phases of a frame, for measurement and tests.
enum class FramePhase {
    Input,
    Time,
    FirstFrame,
    PhysicsStepHooks,
    Physics,
    Triggers,
    PhysicsStepSequences,
    FrameHooks,
    Sequences,
    Tweens,
    Particles,
    LateFrameHooks,
    Destroys,
    PreferenceFlush,
    Render,
    Count
};

class Engine {
  public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The live engine; there is exactly one while the game runs (tests make their own).
    static Engine& Current();
    static bool Exists();

    /// Runs one whole frame that lasted `realSeconds` of real time.
    void RunFrame(double realSeconds);

    // Parts -------------------------------------------------------------------------------
    Scene& ActiveScene() { return *scene_; }
    /// Replaces the active scene with a fresh empty one named `name` (old objects destroyed).
    Scene& ResetScene(std::string name, int buildIndex = -1);
    /// ResetScene, then `fill` makes the new objects, then their colliders join physics at once
    /// (so the new scene's first step costs what every step costs). The scene loader's way in.
    Scene& ReplaceScene(std::string name, int buildIndex, const std::function<void(Scene&)>& fill);
    TimeState& GetTime() { return time_; }
    SequenceScheduler& Sequences() { return sequences_; }
    const EngineOptions& Options() const { return options_; }
    InputState& GetInput() { return input_; }
    TweenEngine& Tweens() { return tweens_; }
    PhysicsSystem& GetPhysics() { return physics_; }
    RenderRegistry& Renderables() { return renderables_; }
    ParticleWorld& Particles() { return particles_; }
    PreferenceStore& Preferences() { return *prefs_; }
    /// Where pointer events come from (the window, or a script); not owned; may be null.
    void SetInputSource(InputSource* source) { inputSource_ = source; }

    /// Hook for the run loop to observe phase boundaries (profiling, tests); may be empty.
    std::function<void(FramePhase, bool begin)> phaseObserver;

  private:
    void Phase(FramePhase p, bool begin) {
        if (phaseObserver) phaseObserver(p, begin);
    }

    EngineOptions options_;
    TimeState time_;
    FrameClock clock_;
    SequenceScheduler sequences_;
    TweenEngine tweens_;
    PhysicsSystem physics_;
    RenderRegistry renderables_;
    ParticleWorld particles_;
    InputState input_;
    InputSource* inputSource_ = nullptr;
    std::vector<PointerEvent> pointerEvents_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::unique_ptr<Scene> scene_;
    Runtime runtime_;  // what core code reaches of this engine
    Runtime* previousRuntime_ = nullptr;
    Engine* previous_ = nullptr;
    // What the facilities' facades reach, current while this engine lives (after the parts
    // above them, so they are handed back first and stay current through the destructor).
    CurrentInstance<InputState> currentInput_{input_};
    CurrentInstance<TweenEngine> currentTweens_{tweens_};
    CurrentInstance<PhysicsSystem> currentPhysics_{physics_};
    CurrentInstance<RenderRegistry> currentRenderables_{renderables_};
};

}  // namespace em
