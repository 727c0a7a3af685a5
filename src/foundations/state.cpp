/*
 * Passes a state's entry and exit on to its behaviours, which turn them into string events on the
 * data bank, calls of event assets or the entry and exit of another state. A State hands itself to
 * its behaviours as the parent, and that parent's name picks the string events raised. Initialize
 * and ForgetRunner walk the same list to hand out a runner and take it back.
 */
#include "foundations/state.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

#include "foundations/data_bank.h"
#include "platform/core/log.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

// By index: a behaviour's notification may start a nested transition, but the list itself is
// authored content and does not change while the game runs.
void State::OnEnterState(IStateBehaviour*) {
    for (size_t i = 0; i < stateBehaviours.size(); ++i)
        if (IStateBehaviour* b = stateBehaviours[i].get()) b->OnEnterState(this);
}

void State::OnExitState(IStateBehaviour*) {
    for (size_t i = 0; i < stateBehaviours.size(); ++i)
        if (IStateBehaviour* b = stateBehaviours[i].get()) b->OnExitState(this);
}

void State::Initialize(StateMachineRunner& runner) {
    for (size_t i = 0; i < stateBehaviours.size(); ++i)
        if (IStateBehaviour* b = stateBehaviours[i].get()) b->Initialize(runner);
}

// A StateBehaviour clears its pointer only if it still holds this runner, so one since initialised
// by another runner keeps that one.
void State::ForgetRunner(const StateMachineRunner& runner) {
    for (const auto& b : stateBehaviours)
        if (b) b->ForgetRunner(runner);
}

// ---------------------------------------------------------------------------------------------
// Behaviours
// ---------------------------------------------------------------------------------------------

namespace {

// Entering a state named Playing raises the key OnPlayingEnter with the value Playing. A State
// parent supplies strings it already keeps; for another kind of parent the key is built on each
// call.
void RaiseStateEvent(IStateBehaviour* parentState, bool entering) {
    if (!parentState) return;
    if (const auto* state = dynamic_cast<const State*>(parentState)) {
        const State::EventNames& names = state->StateEventNames();
        EventProvider<std::string>::Invoke(entering ? names.enter : names.exit, names.name);
        return;
    }
    std::string name(parentState->Name());
    EventProvider<std::string>::Invoke("On" + name + (entering ? "Enter" : "Exit"), name);
}

}  // namespace

const State::EventNames& State::StateEventNames() const {
    // The empty test covers a state without a name: the cached name starts out empty and would
    // match, leaving the keys unset. Such a state gets OnEnter and OnExit.
    if (eventNames_.name != Name() || eventNames_.enter.empty()) {
        eventNames_.name = std::string(Name());
        eventNames_.enter = "On" + eventNames_.name + "Enter";
        eventNames_.exit = "On" + eventNames_.name + "Exit";
    }
    return eventNames_;
}

void State::OnAssetEnable() {
    StateEventNames();
}

void BasicStateBehaviour::OnEnterState(IStateBehaviour* parentState) {
    RaiseStateEvent(parentState, true);
}

void BasicStateBehaviour::OnExitState(IStateBehaviour* parentState) {
    RaiseStateEvent(parentState, false);
}

void EventStateBehaviour::OnEnterState(IStateBehaviour*) {
    if (onEnter) onEnter->Invoke();
}

void EventStateBehaviour::OnExitState(IStateBehaviour*) {
    if (onExit) onExit->Invoke();
}

// The view points into name_, which the next call rewrites, so copy the text to keep it. With no
// state the result is just Nested.
std::string_view NestedState::Name() const {
    name_ = "Nested" + (state ? std::string(state->Name()) : std::string());
    return name_;
}

void NestedState::OnEnterState(IStateBehaviour*) {
    Forward(true);
}

void NestedState::OnExitState(IStateBehaviour*) {
    Forward(false);
}

void NestedState::Forward(bool entering) {
    if (!state) return;
    // depth_ counts the passes through this object still running, entries and exits alike. Passes
    // starting at depth 0 to 15 go on; a seventeenth inside them is logged and dropped.
    if (depth_ >= kMaxDepth) {
        Log::Error("NestedState: state '" + std::string(state->Name()) +
                       "' nests itself; its behaviours are not run again",
                   state);
        return;
    }
    ++depth_;
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    if (entering) {
        // State ignores the parent passed here and gives itself to its behaviours, so their events
        // carry the nested state's name.
        state->OnEnterState(this);
    } else {
        state->OnExitState(this);
    }
}

void State::Reflect(TypeBuilder<State>& t) {
    t.Field("stateBehaviours", &State::stateBehaviours);
}

}  // namespace em
