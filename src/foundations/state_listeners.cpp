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
std::string EnterKey(const State& s) {
    return "On" + std::string(s.Name()) + "Enter";
}
std::string ExitKey(const State& s) {
    return "On" + std::string(s.Name()) + "Exit";
}
}  // namespace

void BaseStateEventListener::RegisterStateEvents(State* state) {
    if (!state) return;
    auto remember = [this](std::string key) {
        if (std::find(subscribedKeys_.begin(), subscribedKeys_.end(), key) == subscribedKeys_.end())
            subscribedKeys_.push_back(std::move(key));
    };
    if (!onEnterState.PersistentCalls().empty()) {
        const std::string key = EnterKey(*state);
        EventProvider<std::string>::RegisterEvent(key, EnterHandler());
        remember(key);
    }
    if (!onExitState.PersistentCalls().empty()) {
        const std::string key = ExitKey(*state);
        EventProvider<std::string>::RegisterEvent(key, ExitHandler());
        remember(key);
    }
}

void BaseStateEventListener::UnregisterStateEvents(State* state) {
    if (!state) return;
    for (const std::string& key : {EnterKey(*state), ExitKey(*state)}) {
        EventProvider<std::string>::UnregisterEvent(key, EnterHandler());
        EventProvider<std::string>::UnregisterEvent(key, ExitHandler());
        std::erase(subscribedKeys_, key);
    }
}

void BaseStateEventListener::UnregisterAll() {
    for (const std::string& key : subscribedKeys_) {
        EventProvider<std::string>::UnregisterEvent(key, EnterHandler());
        EventProvider<std::string>::UnregisterEvent(key, ExitHandler());
    }
    subscribedKeys_.clear();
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
    CallbackList<>::Invoke();
    // A copy: a listener may remove itself (or others) while we walk.
    const auto entries = typed_.entries;
    for (const auto& [id, listener] : entries)
        if (listener) listener(transition);
}

void StateTransitionListener::OnTransitionEvent(const StateTransition& transition) {
    if (transition.startState == startState && transition.endState == endState)
        onTransition.Invoke(transition);
}

void StateTransitionListener::OnEnable() {
    OnDisable();
    if (!stateMachine || !stateMachine->Runner()) return;
    subscribedKey_ = stateMachine->Runner()->TransitionEventKey();
    EventProvider<StateTransition>::RegisterEvent(subscribedKey_, Self());
}

void StateTransitionListener::OnDisable() {
    // Leaves whatever it joined, even if the runner has gone since: a handler left behind
    // would be called on a dead component by the next runner of the same machine.
    if (subscribedKey_.empty()) return;
    EventProvider<StateTransition>::UnregisterEvent(subscribedKey_, Self());
    subscribedKey_.clear();
}

void BaseStateEventListener::Reflect(TypeBuilder<BaseStateEventListener>& t) {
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
