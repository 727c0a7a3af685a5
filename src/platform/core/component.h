#pragma once
// Component: a behaviour attached to a game object. The engine calls its hooks at fixed moments
// of the frame (see engine.h for the order); a component runs only while it is enabled and its
// object is active in the hierarchy.

#include <cstdint>
#include <type_traits>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace em {

class GameObject;
class Transform;
class Collider;
struct Collision;
struct TypeInfo;

/// Which hooks a component class overrides: the scene walks each phase's list only, and
/// physics calls a contact hook only on the components that have it.
enum HookBits : uint8_t {
    kHookFrame = 1,
    kHookLateFrame = 2,
    kHookPhysicsStep = 4,
    kHookTriggerEnter = 8,
    kHookTriggerStay = 16,
    kHookTriggerExit = 32,
    kHookCollisionEnter = 64,
    kHookAll = kHookFrame | kHookLateFrame | kHookPhysicsStep | kHookTriggerEnter |
               kHookTriggerStay | kHookTriggerExit | kHookCollisionEnter,
};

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
    /// Destroy has been asked for this component, its object or one of the object's parents:
    /// it goes at the end of the frame, and lookups (FindFirstObjectOfType, Instance) pass it by.
    bool IsDestroying() const;

    // Timed sequences -----------------------------------------------------------------------
    /// Runs the sequence at once up to its first wait; it ends when this component stops
    /// running or is destroyed. Started from OnWake (the component does not run yet), it is
    /// held and begins when the component starts running, right after OnEnable, in the same
    /// frame. Starting one on a component that will not run (disabled, inactive object, being
    /// destroyed) logs a warning and returns an empty handle.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

  private:
    friend class GameObject;
    friend class Scene;
    void Wake();
    void StartRunning();
    void StopRunning();
    /// After the wake: sequences held for a start that did not come are dropped (logged).
    void DropHeldSequences();
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awake_ = false;
    bool started_ = false;
    bool running_ = false;
    bool destroyQueued_ = false;
    bool destroyRequested_ = false;     // Destroy asked for this component alone
    bool waking_ = false;               // inside OnWake
    uint8_t hooks_ = kHookAll;          // set from the concrete class when it is made (HookMaskOf)
    uint32_t runIndex_[3] = {0, 0, 0};  // place in each phase list while running
    std::vector<SequenceHandle> held_;  // started in OnWake, begun when it starts running

  public:
    /// Marks which hooks the class overrides; set by AddComponent and the content factory.
    void SetHookMask(uint8_t mask) { hooks_ = mask; }
    uint8_t HookMask() const { return hooks_; }
};

/// The hooks class T overrides (a base that overrides counts), found at compile time: an
/// inherited member's pointer has Component as its class.
template <class T>
constexpr uint8_t HookMaskOf() {
    uint8_t m = 0;
    if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= kHookFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnLateFrame), void (Component::*)()>)
        m |= kHookLateFrame;
    if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>)
        m |= kHookPhysicsStep;
    using TriggerHook = void (Component::*)(Collider&);
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), TriggerHook>)
        m |= kHookTriggerEnter;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerStay), TriggerHook>) m |= kHookTriggerStay;
    if constexpr (!std::is_same_v<decltype(&T::OnTriggerExit), TriggerHook>) m |= kHookTriggerExit;
    if constexpr (!std::is_same_v<decltype(&T::OnCollisionEnter),
                                  void (Component::*)(const Collision&)>)
        m |= kHookCollisionEnter;
    return m;
}

}  // namespace em
