#pragma once
// Animator: runs an AnimatorController on its object. Parameters are set by name or by hash
// (Animator::StringToHash), states play their clips on the object's tree, transitions switch
// states, and with applyRootMotion the clip's motion of the object itself comes out as a
// per-frame delta.
//
// One update (every frame, game time scaled by `speed`):
//   1. transitions without exit time are tested once: from any state first, then from the
//      current state, in list order; the first whose conditions hold fires;
//   2. the state advances; an exit-time transition whose conditions hold fires at the moment
//      the state reaches its exit time, and the rest of the frame plays the new state (at most
//      kMaxTransitionsPerUpdate switches per update);
//   3. events the state passed are called, then the pose at the new time is written.
// Entering a state starts it at time 0 (cross-fades are instant). Properties the new state's
// clip does not animate keep the values the old one left.

#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/anim/animator_controller.h"
#include "platform/anim/clip_sampler.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class Animator;

/// Implemented by a component on the animator's object that moves it itself (a character
/// controller): with applyRootMotion, the animator calls it each frame instead of moving the
/// transform, and it reads DeltaPosition() / DeltaRotation().
class RootMotionReceiver {
  public:
    virtual ~RootMotionReceiver() = default;
    /// Called once per animator update, after the pose has been written.
    virtual void OnAnimatorMove(Animator& animator) = 0;
};

/// The playing state, as GetCurrentStateInfo reports it.
struct AnimatorStateInfo {
    /// Animator::StringToHash of the state's name; 0 when no state plays.
    int nameHash = 0;
    /// Time in the state divided by its length: the integer part counts finished passes.
    float normalizedTime = 0.0f;
    /// Seconds of one pass (the clip's length; 1 for a state without a clip).
    float length = 0.0f;
    /// The state's speed times the animator's.
    float speed = 0.0f;
    bool loop = false;

    bool IsName(std::string_view name) const { return AnimatorHash(name) == nameHash; }
};

class Animator : public Component {
  public:
    static void Reflect(TypeBuilder<Animator>& t);

    /// Not owned: a data asset (it outlives scenes) or a controller the caller keeps alive.
    /// Assigning another one takes effect at the next call or update, as a Rebind.
    AnimatorController* controller = nullptr;
    /// Multiplies game time; 0 holds the pose (transitions without exit time still fire);
    /// below 0 counts as 0.
    float speed = 1.0f;
    /// Root curves of localPosition / localEulerAngles become DeltaPosition / DeltaRotation.
    bool applyRootMotion = false;

    /// The FNV-1a hash parameters and states are addressed by (see AnimatorHash).
    static constexpr int StringToHash(std::string_view name) { return AnimatorHash(name); }
    /// Safety net against transitions that keep firing in a single update.
    static constexpr int kMaxTransitionsPerUpdate = 8;

    // Parameters -------------------------------------------------------------------------------
    // Setting an unknown parameter, or one of another kind, logs a warning once and does
    // nothing; getting one returns false / 0. GetBool also reads a trigger.
    void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name)); }
    void SetTrigger(int hash);
    void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name)); }
    void ResetTrigger(int hash);
    void SetBool(std::string_view name, bool value) { SetBool(StringToHash(name), value); }
    void SetBool(int hash, bool value);
    void SetInteger(std::string_view name, int value) { SetInteger(StringToHash(name), value); }
    void SetInteger(int hash, int value);
    void SetFloat(std::string_view name, float value) { SetFloat(StringToHash(name), value); }
    void SetFloat(int hash, float value);
    bool GetBool(std::string_view name) { return GetBool(StringToHash(name)); }
    bool GetBool(int hash);
    int GetInteger(std::string_view name) { return GetInteger(StringToHash(name)); }
    int GetInteger(int hash);
    float GetFloat(std::string_view name) { return GetFloat(StringToHash(name)); }
    float GetFloat(int hash);
    /// The controller has a parameter of that name (hash).
    bool HasParameter(int hash);

    // States -----------------------------------------------------------------------------------
    /// Switches to the state now, at `normalizedTime`, and writes its pose; an unknown state
    /// logs a warning and changes nothing.
    void Play(std::string_view stateName, float normalizedTime) {
        Play(StringToHash(stateName), normalizedTime);
    }
    void Play(int stateHash, float normalizedTime);
    /// Play at normalised time 0 (an operation callback lists and events can call).
    void Play(std::string_view stateName) { Play(StringToHash(stateName), 0.0f); }
    void Play(int stateHash) { Play(stateHash, 0.0f); }
    /// Back to the controller's default state at time 0 with every parameter at its default
    /// (triggers unset), re-resolving the clip's paths; writes the pose.
    void Rebind();
    AnimatorStateInfo GetCurrentStateInfo();
    /// Name of the playing state; empty when none.
    std::string_view CurrentStateName();

    // Root motion ------------------------------------------------------------------------------
    /// The root's move during the last update, in its parent's space, already turned to the
    /// object's facing; zero without applyRootMotion.
    glm::vec3 DeltaPosition() const { return deltaPosition_; }
    /// The root's turn during the last update, to multiply on the right of its local rotation.
    glm::quat DeltaRotation() const { return deltaRotation_; }
    /// Moves the transform by the last deltas: what happens without a RootMotionReceiver.
    void ApplyBuiltinRootMotion();

    // Running ----------------------------------------------------------------------------------
    /// Advances by `deltaTime` game seconds (times `speed`); does nothing while the component
    /// is not running. OnFrame calls it with Time::DeltaTime().
    void Update(float deltaTime);

    void OnEnable() override;
    void OnFrame() override;

  private:
    struct Value {
        bool b = false;
        int i = 0;
        float f = 0.0f;
    };

    bool Ready();
    int Param(int hash, AnimatorParameterKind wanted, bool setting);
    void Enter(int state, double time);
    float StateLength(int state) const;
    bool StateLoops(int state) const;
    float StateSpeed(int state) const;
    bool ConditionsHold(const AnimatorController::LinkedTransition& t) const;
    const AnimatorController::LinkedTransition* FindConditionTransition() const;
    const AnimatorController::LinkedTransition* FindExitTransition(double from, double to,
                                                                   double& at) const;
    void Fire(const AnimatorController::LinkedTransition& t);
    void WarnOnce(int hash, std::string_view what);

    AnimatorController* bound_ = nullptr;
    std::vector<Value> values_;
    ClipSampler sampler_;
    int state_ = -1;
    double time_ = 0.0;     // clip seconds in the current state, not wrapped
    bool entered_ = false;  // the state was entered since it last advanced: events at 0 are due
    uint32_t serial_ = 0;   // grows on every state entry, so an event's Play stops the update
    glm::vec3 deltaPosition_{0.0f};
    glm::quat deltaRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    std::vector<int> warned_;  // parameter / state hashes already warned about
};

}  // namespace em
