/*
 * Sets up one engine's facilities, makes them reachable through process-wide pointers, and drives
 * them through each frame in a fixed order. Construction puts the engine in front of any earlier
 * one and destruction restores that one, so nested engines must end in reverse order of creation.
 * RunFrame takes in input and time first, then runs physics steps, per-frame work, destroys and
 * scene loads, and lastly saves preferences. Scene changes go through ResetScene, which keeps the
 * scene pointer in runtime_ in step with scene_.
 */
#include "platform/engine/engine.h"

#include <cassert>
#include <stdexcept>
#include <utility>

#include "platform/content/scene_manager.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"

namespace em {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
    previous_ = g_current;
    g_current = this;
    Random::InitState(options_.seed);
    // Room for a frame's pointer events and the fingers down, so the first touch of a level
    // allocates nothing.
    pointerEvents_.reserve(16);
    input_.touches.reserve(10);
    Trace::SetClock(0, 0.0);  // what happens before the first frame is stamped frame 0
    prefs_ = std::make_unique<PreferenceStore>(options_.saveDir.empty()
                                                   ? std::filesystem::path{}
                                                   : options_.saveDir / options_.preferencesFile);
    scene_ = std::make_unique<Scene>("Untitled");
    // The runtime holds raw pointers into this engine, and the callback captures `this`; both stay
    // valid because an Engine cannot be copied or moved.
    runtime_ = Runtime{scene_.get(), &sequences_, &time_, prefs_.get(),
                       [this](std::string name, int buildIndex,
                              const std::function<void(Scene&)>& fill) -> Scene& {
                           return ReplaceScene(std::move(name), buildIndex, fill);
                       }};
    previousRuntime_ = Runtime::Install(&runtime_);
}

Engine::~Engine() {
    // Goes first, while tweens, sequences, preferences and the installed runtime are all still
    // usable. Whatever the hooks start or write is then cleared or flushed by the lines below.
    scene_.reset();  // hooks of dying components still reach this engine
    tweens_.Clear();
    sequences_.StopEverything();
    prefs_->Flush();  // at exit, whatever changed in the last frame
    Runtime::Install(previousRuntime_);
    g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("No engine exists: create an em::Engine first");
    return *g_current;
}

bool Engine::Exists() {
    return g_current != nullptr;
}

Scene& Engine::ResetScene(std::string name, int buildIndex) {
    auto next = std::make_unique<Scene>(std::move(name));
    next->SetBuildIndex(buildIndex);
    // Must come before the old scene is destroyed, or the objects meant to survive would go with
    // it.
    scene_->MoveKeptAliveTo(*next);
    // The new scene is active while the old one is torn down: a destroy hook that makes an
    // object puts it somewhere that lives.
    std::unique_ptr<Scene> old = std::exchange(scene_, std::move(next));
    // Updated before old.reset(), since destroy hooks reach the active scene through the runtime
    // and not through scene_.
    runtime_.scene = scene_.get();
    old.reset();
    return *scene_;
}

Scene& Engine::ReplaceScene(std::string name, int buildIndex,
                            const std::function<void(Scene&)>& fill) {
    Scene& next = ResetScene(std::move(name), buildIndex);
    if (fill) fill(next);
    physics_.World().FlushPendingBodies();
    return next;
}

void Engine::RunFrame(double realSeconds) {
    Phase(FramePhase::Input, true);
    pointerEvents_.clear();
    // time_ still holds the previous frame's values here, so this frame's length is added: at 2.0
    // s with a 0.02 s frame, events up to 2.02 are collected.
    if (inputSource_) inputSource_->Poll(time_.unscaledTime + realSeconds, pointerEvents_);
    // Called even when there is no source or no event, so that the previous frame's presses and
    // releases do not linger.
    input_.BeginFrame(pointerEvents_);
    Phase(FramePhase::Input, false);

    Phase(FramePhase::Time, true);
    const int steps = clock_.BeginFrame(time_, realSeconds);
    // Sequences and trace get the new time before any hook runs, so all work in this frame sees
    // the same clock.
    sequences_.SetClock(time_.frameCount, time_.time, time_.unscaledTime);
    Trace::SetClock(time_.frameCount, time_.time);
    Phase(FramePhase::Time, false);

    Phase(FramePhase::FirstFrame, true);
    scene_->RunFirstFrames();
    Phase(FramePhase::FirstFrame, false);

    // With zero steps the whole block is skipped, and the frame goes straight on to its frame
    // hooks.
    for (int i = 0; i < steps; ++i) {
        clock_.BeginStep(time_);
        Phase(FramePhase::PhysicsStepHooks, true);
        scene_->RunPhysicsStepHooks();
        Phase(FramePhase::PhysicsStepHooks, false);
        Phase(FramePhase::Physics, true);
        physics_.Step(time_.fixedDeltaTime);
        Phase(FramePhase::Physics, false);
        Phase(FramePhase::Triggers, true);
        // Handlers run after Step has returned, not in the middle of the simulation, and before
        // the sequences waiting for this step.
        physics_.DeliverEvents();
        Phase(FramePhase::Triggers, false);
        Phase(FramePhase::PhysicsStepSequences, true);
        sequences_.RunPhysicsStepWaits(time_.physicsStepCount);
        Phase(FramePhase::PhysicsStepSequences, false);
        clock_.EndStep(time_);
    }

    Phase(FramePhase::FrameHooks, true);
    scene_->RunFrameHooks();
    Phase(FramePhase::FrameHooks, false);

    Phase(FramePhase::Sequences, true);
    sequences_.RunFrameWaits();
    Phase(FramePhase::Sequences, false);

    Phase(FramePhase::Tweens, true);
    tweens_.Update(time_.deltaTime, time_.unscaledDeltaTime);
    Phase(FramePhase::Tweens, false);

    Phase(FramePhase::Particles, true);
    particles_.Update(time_.deltaTime);
    Phase(FramePhase::Particles, false);

    Phase(FramePhase::LateFrameHooks, true);
    scene_->RunLateFrameHooks();
    Phase(FramePhase::LateFrameHooks, false);

    Phase(FramePhase::Destroys, true);
    scene_->FlushDestroys();
    // A requested load waits until here, when no hook, sequence or tween of the old scene is still
    // running. A scene manager is optional.
    if (SceneManager::Exists()) SceneManager::Current().ApplyPendingLoad();
    Phase(FramePhase::Destroys, false);

    Phase(FramePhase::PreferenceFlush, true);
    // Comes after the destroys and the load, so preferences written by their hooks are saved in
    // the same frame; an unchanged store is not written.
    if (prefs_->IsDirty()) prefs_->Flush();
    Phase(FramePhase::PreferenceFlush, false);
}

}  // namespace em
