/*
 * Drives one machine description: the runner enters the starting state, then moves on when an
 * automatic condition holds or a caller asks for a state. Both routes end in SetCurrentState,
 * which exits the old state, enters the new one and rebuilds the lists of transitions open from
 * there. Those lists point into the description's own transitions, so the description must outlive
 * the runner's use of it and its list must not change meanwhile.
 */
#include "foundations/state_machine.h"

#include <algorithm>

#include "foundations/data_bank.h"
#include "platform/core/log.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Description
// ---------------------------------------------------------------------------------------------

std::vector<IStateBehaviour*> StateMachineDescription::States() const {
    // Transitions A to B and B to A, with starting state A and default state C, give A, B, C.
    std::vector<IStateBehaviour*> states;
    auto add = [&states](State* s) {
        if (s && std::find(states.begin(), states.end(), s) == states.end()) states.push_back(s);
    };
    for (const StateTransition& t : _stateTransitions) {
        add(t.startState);
        add(t.endState);
    }
    add(_startingState);
    add(_defaultState);
    return states;
}

void StateMachineDescription::StartTransition(State* newState) {
    if (_currentRunner) _currentRunner->StartTransition(newState);
}

// ---------------------------------------------------------------------------------------------
// Runner
// ---------------------------------------------------------------------------------------------

StateMachineRunner::StateMachineRunner(IStateMachineDescription& description)
    : _stateMachineDescription(&description),
      transitionKey_("On" + std::string(description.Name()) + "Transition") {
    _initializedStates.clear();
    auto initialize = [this](State* state) {
        if (!state) return;
        for (const Ref<State>& s : _initializedStates)
            if (s.Get() == state) return;
        state->Initialize(*this);
        _initializedStates.emplace_back(state);
    };
    for (const StateTransition& t : description.StateTransitions()) {
        initialize(t.startState);
        initialize(t.endState);
        t.Initialize();
    }
    // A state's transitions are a subset of all: room for them now, so changing state (a tap
    // that starts a run, a win) allocates nothing.
    const size_t transitions = description.StateTransitions().size();
    _availableTransitions.reserve(transitions);
    _availableAutomaticTransitions.reserve(transitions);
    _availableManualTransitions.reserve(transitions);
    // The transition event's table and key, made now: the first change of state finds them.
    (void)EventProvider<StateTransition>::Sink(transitionKey_);
    // The starting state is entered without a transition event. If it is null the lists stay
    // empty, since only a transition with a non-null start can match.
    SetCurrentState(description.StartingState());
}

StateMachineRunner::~StateMachineRunner() {
    for (const Ref<State>& s : _initializedStates)
        if (State* state = s.Get()) state->ForgetRunner(*this);
}

// Both notifications run while m_currentState and the lists still describe the old state.
// RecomputeTransitions comes last because it filters by the new m_currentState.
void StateMachineRunner::SetCurrentState(IStateBehaviour* newState) {
    if (m_currentState) m_currentState->OnExitState(nullptr);
    if (newState) newState->OnEnterState(nullptr);
    m_currentState = newState;
    RecomputeTransitions();
}

// The event goes out first, so its listeners run before the old state's exit behaviours and the
// new state's enter behaviours.
void StateMachineRunner::SetCurrentState(const StateTransition& transition) {
    EventProvider<StateTransition>::Invoke(transitionKey_, transition);
    SetCurrentState(transition.endState);
}

void StateMachineRunner::RecomputeTransitions() {
    _availableTransitions.clear();
    _availableAutomaticTransitions.clear();
    _availableManualTransitions.clear();
    for (const StateTransition& t : _stateMachineDescription->StateTransitions()) {
        if (!t.startState || static_cast<IStateBehaviour*>(t.startState) != m_currentState)
            continue;
        _availableTransitions.push_back(&t);
        // A mode that is neither Manual nor Automatic passes both tests and lands in both lists; a
        // Manual one lands only in the manual list.
        if (t.transitionMode != StateTransition::TransitionMode::Manual)
            _availableAutomaticTransitions.push_back(&t);
        if (t.transitionMode != StateTransition::TransitionMode::Automatic)
            _availableManualTransitions.push_back(&t);
    }
}

// Makes at most one transition per call; when several conditions hold, the earliest authored one
// wins.
void StateMachineRunner::CheckAutomaticTransition() {
    for (const StateTransition* t : _availableAutomaticTransitions) {
        if (t->ShouldTransition()) {
            SetCurrentState(*t);  // recomputes the lists we walk: stop here
            return;
        }
    }
}

void StateMachineRunner::StartTransition(IStateBehaviour* newState) {
    if (!newState) {
        Log::Error("[ERROR] Can't transition to a null state.");
        return;
    }
    // The default state can be requested from any current state, itself included, without a listed
    // transition. This test comes before the manual list, so listeners receive the value built
    // here even when a manual transition to that state is listed.
    if (newState == _stateMachineDescription->DefaultState()) {
        StateTransition toDefault;
        toDefault.startState = dynamic_cast<State*>(m_currentState);
        toDefault.endState = dynamic_cast<State*>(newState);
        toDefault.transitionMode = StateTransition::TransitionMode::Manual;
        if (toDefault.endState) {
            SetCurrentState(toDefault);
        } else {
            // A default state that is not a State asset: no transition value can name it.
            EventProvider<StateTransition>::Invoke(transitionKey_, toDefault);
            SetCurrentState(newState);
        }
        return;
    }
    // Only manual transitions out of the current state count, and the first match in authored
    // order is taken. With no match the request is logged and the current state stays.
    for (const StateTransition* t : _availableManualTransitions) {
        if (static_cast<IStateBehaviour*>(t->endState) == newState) {
            SetCurrentState(*t);
            return;
        }
    }
    Log::Error("[ERROR] No manual transitions found for " +
               std::string(m_currentState ? m_currentState->Name() : std::string_view()) + " -> " +
               std::string(newState->Name()) +
               " in state machine: " + std::string(_stateMachineDescription->Name()) + ".");
}

}  // namespace em
