#pragma once
// The game-state machine: a description authored as a data asset, and the runner that walks
// it (one per StateMachineManager).
//
//   {"type": "StateMachineDescription",
//    "_startingState": {"asset": "Menu"}, "_defaultState": {"asset": "Menu"},
//    "_stateTransitions": [ {...}, ... ]}
//
// Entering a state: the old state's exit behaviours, the new state's enter behaviours (while
// CurrentState still reads the old state), then the new state becomes current and the
// available transitions are recomputed. A transition requested from inside one of those
// notifications runs at once, nested, against the transitions of the state being left.
// Taking a transition first raises EventProvider<StateTransition> "On" + machine + "Transition".

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/state.h"
#include "foundations/state_transition.h"
#include "platform/content/data_asset.h"
#include "platform/core/object.h"

namespace em {

class StateMachineRunner;

/// A state graph asset.
class StateMachineDescription : public DataAsset, public IStateMachineDescription {
  public:
    /// Authored, in priority order.
    std::vector<StateTransition> _stateTransitions;
    /// Authored; without one the machine does not start.
    State* _startingState = nullptr;
    /// Authored; may be null. Requesting it is always allowed.
    State* _defaultState = nullptr;

    std::string_view Name() const override { return DataAsset::Name(); }
    std::vector<IStateBehaviour*> States() const override;
    const std::vector<StateTransition>& StateTransitions() const override {
        return _stateTransitions;
    }
    IStateBehaviour* StartingState() const override { return _startingState; }
    IStateBehaviour* DefaultState() const override { return _defaultState; }

    /// The most recently made live runner; null before a manager's first frame and after that
    /// manager is gone.
    StateMachineRunner* Runner() const { return _currentRunner; }
    void SetRunner(StateMachineRunner* runner) { _currentRunner = runner; }

    /// Asks the running machine for `newState`; ignored (silently) while there is no runner.
    /// The call game code makes.
    void StartTransition(State* newState);

  private:
    StateMachineRunner* _currentRunner = nullptr;  // owned by its StateMachineManager
};

/// Walks one description. Made by StateMachineManager at its first frame; lives as long as it.
class StateMachineRunner {
  public:
    /// Initialises the states and conditions of every transition, then enters the starting
    /// state (no transition event). `description` must outlive the runner.
    explicit StateMachineRunner(IStateMachineDescription& description);
    ~StateMachineRunner();
    StateMachineRunner(const StateMachineRunner&) = delete;
    StateMachineRunner& operator=(const StateMachineRunner&) = delete;

    /// The current state; null only while the starting state is being entered.
    IStateBehaviour* CurrentState() const { return m_currentState; }
    /// Transitions out of the current state that may be requested, in list order.
    const std::vector<const StateTransition*>& GetAvailableManualTransitions() const {
        return _availableManualTransitions;
    }
    /// Transitions out of the current state, in list order.
    const std::vector<const StateTransition*>& AvailableTransitions() const {
        return _availableTransitions;
    }

    /// Requests `newState`: the default state always works (a Manual transition from the
    /// current state is made for it); otherwise the first manual-capable transition out of the
    /// current state that ends there is taken, or an error is logged and nothing changes.
    void StartTransition(IStateBehaviour* newState);
    /// Takes the first automatic-capable transition out of the current state whose conditions
    /// hold; at most one per call.
    void CheckAutomaticTransition();
    /// Exits the current state, enters `newState`, makes it current (no transition event).
    void SetCurrentState(IStateBehaviour* newState);
    /// Raises the transition event, then SetCurrentState(transition.endState).
    void SetCurrentState(const StateTransition& transition);

    /// "On" + machine name + "Transition".
    const std::string& TransitionEventKey() const { return transitionKey_; }

  private:
    void RecomputeTransitions();

    IStateMachineDescription* _stateMachineDescription;
    IStateBehaviour* m_currentState = nullptr;
    std::vector<const StateTransition*> _availableTransitions;
    std::vector<const StateTransition*> _availableAutomaticTransitions;
    std::vector<const StateTransition*> _availableManualTransitions;
    // States are data assets: checked handles, since content may be unloaded before the scene.
    std::vector<Ref<State>> _initializedStates;
    std::string transitionKey_;
};

}  // namespace em
