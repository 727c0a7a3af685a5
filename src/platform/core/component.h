#pragma once
// Component: a behaviour attached to a game object. The engine calls its hooks at fixed moments
// of the frame (see engine.h for the order); a component runs only while it is enabled and its
// object is active in the hierarchy.

#include <cstdint>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace em {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

class Component : public Object {
  public:
    Component() = default;
    ~Component() override;

    // Hooks -------------------------------------------------------------------------------
    /// Once, when the component first finds its object active (creation or instantiation,
    /// before that call returns); fields loaded from content are already set.
    virtual void OnWake() {}
    /// Each time it starts running (enabled and active in the hierarchy).
    virtual void OnEnable() {}
    /// Once, before its first physics-step or every-frame hook.
    virtual void OnFirstFrame() {}
    /// Every frame; Time::DeltaTime() is the frame's scaled length.
    virtual void OnFrame() {}
    /// Every physics step; Time::DeltaTime() reads as the step length here.
    virtual void OnPhysicsStep() {}
    /// Every frame, after the every-frame hooks, sequences and tweens.
    virtual void OnLateFrame() {}
    /// Each time it stops running; its timed sequences have already ended.
    virtual void OnDisable() {}
    /// Once, when the component or its object is destroyed (after OnDisable).
    virtual void OnDestroy() {}
    /// Trigger and collision notifications of physics, delivered in the physics step.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}

    // Owner -------------------------------------------------------------------------------
    GameObject& GetGameObject() const { return *owner_; }
    Transform& GetTransform() const;
    std::string_view Name() const override;

    // Enabled switch ----------------------------------------------------------------------
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    /// Enabled, awake and its object active in the hierarchy: the hooks are being called.
    bool IsRunning() const { return running_; }
    bool HasStarted() const { return started_; }

    // Timed sequences -----------------------------------------------------------------------
    /// Runs the sequence at once up to its first wait; it ends when this component stops
    /// running or is destroyed. Starting on a component that is not running does nothing.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

  private:
    friend class GameObject;
    friend class Scene;
    void StartRunning();
    void StopRunning();
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool running_ = false;
    bool destroyQueued_ = false;
    uint32_t runIndex_ = 0;  // place in the scene's running list while running
};

}  // namespace em
