/*
 * Turns requests for a game state into StartTransition calls on the state machine's description. A
 * request names either a state asset or one of four enum values, which are looked up in
 * statesBank; every route ends in SetState(State*). A positive delay puts a coroutine in between,
 * which waits and then makes the same immediate request.
 */
#include "flow/state_transition_manager.h"

#include <fmt/format.h>

#include "platform/content/content.h"
#include "platform/core/log.h"

namespace em {

void StatesBank::Reflect(TypeBuilder<StatesBank>& t) {
    t.Field("menuState", &StatesBank::menuState)
        .Field("inGameState", &StatesBank::inGameState)
        .Field("winState", &StatesBank::winState)
        .Field("failState", &StatesBank::failState);
}

void StateTransitionManager::SetState(State* newState) {
    StateMachineManager* manager = stateMachineManager.Get();
    // Tested on each request, so a delayed one that fires without a machine is logged and dropped.
    if (!manager || !manager->description) {
        Log::Error(fmt::format("StateTransitionManager: no state machine to request '{}' on",
                               newState ? newState->Name() : std::string_view("null")),
                   this);
        return;
    }
    manager->description->StartTransition(newState);
}

void StateTransitionManager::SetState(State* newState, float delay) {
    // Zero and negative delays take the immediate path, so the request is made before this call
    // returns.
    if (delay > 0.0f)
        StartSequence(Delayed(newState, delay));
    else
        SetState(newState);
}

void StateTransitionManager::SetState(States newState) {
    switch (newState) {
        case States::Menu:
            SetState(statesBank.menuState);
            break;
        case States::InGame:
            SetState(statesBank.inGameState);
            break;
        case States::Win:
            SetState(statesBank.winState);
            break;
        case States::Fail:
            SetState(statesBank.failState);
            break;
        // Reachable because SetStates casts whatever int it is given: 2 requests winState, while 7
        // ends here.
        default:
            break;  // not one of the four: nothing to request
    }
}

void StateTransitionManager::SetState(States newState, float delay) {
    if (delay > 0.0f)
        StartSequence(Delayed(newState, delay));
    else
        SetState(newState);
}

// Both parameters are copied into the coroutine, so the asset is fixed when the request is made.
Sequence StateTransitionManager::Delayed(State* newState, float delay) {
    // The state asset lives for the whole run, so holding it across frames is safe.
    co_await WaitSeconds(delay);
    SetState(newState);
}

Sequence StateTransitionManager::Delayed(States newState, float delay) {
    co_await WaitSeconds(delay);
    // Only the enum value was kept during the wait. The lookup happens now, so a change to
    // statesBank made in the meantime takes effect.
    SetState(newState);
}

void StateTransitionManager::Reflect(TypeBuilder<StateTransitionManager>& t) {
    // SetState has four overloads, so the cast picks the one taking a state asset; requests by
    // number go through SetStates.
    t.Field("stateMachineManager", &StateTransitionManager::stateMachineManager)
        .Field("statesBank", &StateTransitionManager::statesBank)
        .Operation("SetState", static_cast<void (StateTransitionManager::*)(State*)>(
                                   &StateTransitionManager::SetState))
        .Operation("SetStates", &StateTransitionManager::SetStates);
}

}  // namespace em
