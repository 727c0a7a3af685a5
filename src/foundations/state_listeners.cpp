/*
 * Joins scene components to string and transition events in the data bank and passes what arrives
 * on to their callback lists. Enabling a component joins keys built from state names, or the key
 * held by the machine's runner, and the connections it keeps record what it joined. Disabling
 * drops those connections, so by then the states and the runner may already be gone. The Reflect
 * functions name the fields and operations for content.
 */
#include "foundations/state_listeners.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

#include <algorithm>

namespace em {

// ---------------------------------------------------------------------------------------------
// State events
// ---------------------------------------------------------------------------------------------

namespace {
// A state named Menu gives "OnMenuEnter". The key is built from the name alone, so two states with
// the same name share their events.
std::string EnterKey(const State& s) {
    return "On" + std::string(s.Name()) + "Enter";
}
std::string ExitKey(const State& s) {
    return "On" + std::string(s.Name()) + "Exit";
}
}  // namespace

void BaseStateEventListener::RegisterStateEvents(State* state) {
    if (!state) return;
    auto join = [this](std::string key, const Handler<std::string>& handler) {
        BankConnection connection = EventProvider<std::string>::Connect(key, handler);
        // A key joined before, for example because a state is listed twice, gets its connection
        // replaced instead of a second entry. This keeps subscribed_ at one connection per key, so
        // one event does not run the callbacks twice.
        for (auto& [joined, held] : subscribed_) {
            if (joined == key) {
                held = std::move(connection);  // the new connection owns the same handler
                return;
            }
        }
        subscribed_.emplace_back(std::move(key), std::move(connection));
    };
    // The lists are examined only at this moment: a call wired in later is not heard until the
    // state is registered again.
    if (!onEnterState.PersistentCalls().empty()) join(EnterKey(*state), EnterHandler());
    if (!onExitState.PersistentCalls().empty()) join(ExitKey(*state), ExitHandler());
}

void BaseStateEventListener::UnregisterStateEvents(State* state) {
    if (!state) return;
    // The keys are rebuilt from the state's present name, so the state must still be loaded and be
    // named as it was when registered. UnregisterAll needs neither.
    const std::string enter = EnterKey(*state);
    const std::string exit = ExitKey(*state);
    std::erase_if(subscribed_, [&](const auto& s) { return s.first == enter || s.first == exit; });
}

void BaseStateEventListener::UnregisterAll() {
    subscribed_.clear();
}

void MultiStateEventListener::OnEnable() {
    for (State* s : states)
        RegisterStateEvents(s);
}

void MultiStateEventListener::OnDisable() {
    // By the keys joined, so states unloaded meanwhile are not touched.
    UnregisterAll();
}

// ---------------------------------------------------------------------------------------------
// Transition events
// ---------------------------------------------------------------------------------------------

void TransitionEvent::Invoke(const StateTransition& transition) {
    // Runs before the copy is made, so a typed listener added by one of these calls already
    // receives this transition, while one added during the loop waits for the next.
    CallbackList<>::Invoke();
    // A copy: a listener may remove itself (or others) while we walk.
    const auto entries = typed_.entries;
    // Because the walk is over the copy, a listener removed by an earlier one is still called this
    // once.
    for (const auto& [id, listener] : entries)
        if (listener) listener(transition);
}

void StateTransitionListener::OnTransitionEvent(const StateTransition& transition) {
    // States are compared by address, not by name. A request for the default state arrives with
    // the state being left as startState, so it can match even where no such edge is authored.
    if (transition.startState == startState && transition.endState == endState)
        onTransition.Invoke(transition);
}

void StateTransitionListener::OnEnable() {
    // Dropped before the test for a runner, so that enabling without one leaves the component
    // joined to nothing instead of to an old key.
    connection_.Reset();
    if (!stateMachine || !stateMachine->Runner()) return;
    connection_ = EventProvider<StateTransition>::Connect(
        stateMachine->Runner()->TransitionEventKey(), Self());
}

void StateTransitionListener::OnDisable() {
    // Leaves whatever it joined, even if the runner has gone since: a handler left behind
    // would be called on a dead component by the next runner of the same machine.
    connection_.Reset();
}

void BaseStateEventListener::Reflect(TypeBuilder<BaseStateEventListener>& t) {
    // Content refers to fields and operations by these quoted names, so changing one breaks
    // content that uses it.
    t.Field("onEnterState", &BaseStateEventListener::onEnterState)
        .Field("onExitState", &BaseStateEventListener::onExitState)
        .Operation("OnEnterState", &BaseStateEventListener::OnEnterState)
        .Operation("OnExitState", &BaseStateEventListener::OnExitState);
}

void StateEventListener::Reflect(TypeBuilder<StateEventListener>& t) {
    t.Base<BaseStateEventListener>().Field("state", &StateEventListener::state);
}

void MultiStateEventListener::Reflect(TypeBuilder<MultiStateEventListener>& t) {
    t.Base<BaseStateEventListener>().Field("states", &MultiStateEventListener::states);
}

void StateTransitionListener::Reflect(TypeBuilder<StateTransitionListener>& t) {
    t.Field("stateMachine", &StateTransitionListener::stateMachine)
        .Field("startState", &StateTransitionListener::startState)
        .Field("endState", &StateTransitionListener::endState)
        .Field("onTransition", &StateTransitionListener::onTransition);
}

}  // namespace em
