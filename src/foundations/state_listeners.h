#pragma once
// Scene components that react to the game-state machine without a reference to it: they
// listen to the data bank's state events (raised by BasicStateBehaviour) and transition
// events (raised by the runner).
//
//   StateEventListener        state; onEnterState / onExitState (with the state's name)
//   MultiStateEventListener   states; the same for each
//   StateTransitionListener   stateMachine, startState, endState; onTransition

#include <string>
#include <utility>
#include <vector>

#include "foundations/data_bank.h"
#include "foundations/state_machine.h"
#include "platform/content/callback_list.h"
#include "platform/content/codec.h"
#include "platform/content/field_schema.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// State events
// ---------------------------------------------------------------------------------------------

/// Forwards "On<State>Enter" / "On<State>Exit" string events to callback lists.
class BaseStateEventListener : public Component {
  public:
    static void Reflect(TypeBuilder<BaseStateEventListener>& t);
    /// Called with the state's name. A list with no content-wired call is not subscribed.
    CallbackList<std::string> onEnterState;
    CallbackList<std::string> onExitState;

    void OnEnterState(const std::string& stateName) { onEnterState.Invoke(stateName); }
    void OnExitState(const std::string& stateName) { onExitState.Invoke(stateName); }

  protected:
    /// Subscribes to the state's events whose lists have content-wired calls; null: nothing.
    void RegisterStateEvents(State* state);
    /// Unsubscribes from both of the state's events; null: nothing.
    void UnregisterStateEvents(State* state);
    /// Unsubscribes from everything still subscribed (through the connections made, so the
    /// states themselves are not touched).
    void UnregisterAll();

  private:
    Handler<std::string> EnterHandler() {
        return Handler<std::string>::Method<&BaseStateEventListener::OnEnterState>(*this);
    }
    Handler<std::string> ExitHandler() {
        return Handler<std::string>::Method<&BaseStateEventListener::OnExitState>(*this);
    }
    /// Each event key joined, with the connection that holds its handler.
    std::vector<std::pair<std::string, BankConnection>> subscribed_;
};

/// Listens to one state while running.
class StateEventListener : public BaseStateEventListener {
  public:
    static void Reflect(TypeBuilder<StateEventListener>& t);
    /// Authored; may be null.
    State* state = nullptr;
    void OnEnable() override { RegisterStateEvents(state); }
    /// Leaves by the keys it joined, so a state unloaded meanwhile is not touched.
    void OnDisable() override { UnregisterAll(); }
};

/// Listens to several states while running.
class MultiStateEventListener : public BaseStateEventListener {
  public:
    static void Reflect(TypeBuilder<MultiStateEventListener>& t);
    /// Authored, in subscription order; entries may be null.
    std::vector<State*> states;
    void OnEnable() override;
    void OnDisable() override;
};

// ---------------------------------------------------------------------------------------------
// Transition events
// ---------------------------------------------------------------------------------------------

/// The transition callback list: content-wired calls take no argument (a transition is not a
/// content value); run-time listeners receive the transition.
class TransitionEvent : public CallbackList<> {
  public:
    using TransitionListener = std::function<void(const StateTransition&)>;

    TransitionEvent() = default;
    /// Copies the content-wired calls only, as callback lists do.
    TransitionEvent(const TransitionEvent& other) : CallbackList<>(other) {}
    TransitionEvent& operator=(const TransitionEvent& other) {
        CallbackList<>::operator=(other);
        return *this;
    }

    /// A run-time listener called with the transition, after the content-wired calls.
    ListenerId AddTransitionListener(TransitionListener listener) {
        return typed_.AddListener(std::move(listener));
    }
    void RemoveTransitionListener(ListenerId id) { typed_.RemoveListener(id); }
    void Invoke(const StateTransition& transition);

  private:
    // A typed list without persistent calls: only its listeners are ever called.
    struct TypedList {
        ListenerId AddListener(TransitionListener l) {
            entries.push_back({next, std::move(l)});
            return next++;
        }
        void RemoveListener(ListenerId id) {
            std::erase_if(entries, [id](const auto& e) { return e.first == id; });
        }
        std::vector<std::pair<ListenerId, TransitionListener>> entries;
        ListenerId next = 1;
    } typed_;
};

template <>
struct Codec<TransitionEvent> {
    static void Read(const Json& json, TransitionEvent& out, ReadContext& ctx) {
        detail::ReadCallbackList(json, out, ArgKind::None, ctx);
    }
    static void Copy(const TransitionEvent& from, TransitionEvent& to, CloneContext& clone) {
        detail::CopyCallbackList(from, to, clone);
    }
    static Json Schema(SchemaContext& s) { return s.Callbacks(); }
};

/// Calls onTransition for each transition of `stateMachine` from `startState` to `endState`.
/// Subscribes only when enabled after the machine's runner exists (enable it again after the
/// manager's first frame if it was enabled earlier).
class StateTransitionListener : public Component {
  public:
    static void Reflect(TypeBuilder<StateTransitionListener>& t);
    /// Authored.
    StateMachineDescription* stateMachine = nullptr;
    State* startState = nullptr;
    State* endState = nullptr;
    TransitionEvent onTransition;

    /// Calls onTransition when the transition's ends are exactly startState and endState.
    void OnTransitionEvent(const StateTransition& transition);

    void OnEnable() override;
    void OnDisable() override;

  private:
    Handler<StateTransition> Self() {
        return Handler<StateTransition>::Method<&StateTransitionListener::OnTransitionEvent>(*this);
    }
    BankConnection connection_;
};

}  // namespace em
