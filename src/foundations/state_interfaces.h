#pragma once
// The game-state machine's interfaces: what a state or a state behaviour is, what a machine
// description offers the runner, and what a transition condition answers.

#include <string_view>
#include <vector>

namespace em {

class StateMachineRunner;
struct StateTransition;

/// A state, or a behaviour placed in a state. Enter and exit run synchronously on the main
/// thread.
class IStateBehaviour {
  public:
    virtual ~IStateBehaviour() = default;
    /// Name used in event keys and messages.
    virtual std::string_view Name() const = 0;
    /// The state `parentState` is being entered (a state passes itself to its behaviours).
    virtual void OnEnterState(IStateBehaviour* parentState) = 0;
    /// The state `parentState` is being left.
    virtual void OnExitState(IStateBehaviour* parentState) = 0;
    /// Once per runner, before the runner enters its starting state.
    virtual void Initialize(StateMachineRunner& runner) = 0;
    /// `runner` is going away: drop it if it is the one kept from Initialize.
    virtual void ForgetRunner(const StateMachineRunner& runner) { (void)runner; }
};

/// What a runner needs of a machine description.
class IStateMachineDescription {
  public:
    virtual ~IStateMachineDescription() = default;
    virtual std::string_view Name() const = 0;
    /// Every state the description mentions, each once: transition ends in list order, then
    /// the starting state, then the default state.
    virtual std::vector<IStateBehaviour*> States() const = 0;
    /// Transitions in authored order; the list does not change while a runner uses it.
    virtual const std::vector<StateTransition>& StateTransitions() const = 0;
    /// May be null (the machine cannot start).
    virtual IStateBehaviour* StartingState() const = 0;
    /// May be null (no transition is always allowed).
    virtual IStateBehaviour* DefaultState() const = 0;
};

/// A condition of an automatic transition.
class IStateMachineTransitionCompare {
  public:
    virtual ~IStateMachineTransitionCompare() = default;
    /// True when the condition holds now.
    virtual bool Value() const = 0;
    /// Once per runner, when the runner is made.
    virtual void Initialize() = 0;
};

}  // namespace em
