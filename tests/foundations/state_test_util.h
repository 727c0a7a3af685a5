#pragma once
// A state graph built in code, and a behaviour that writes what it sees into a journal.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "foundations/state_machine.h"

namespace em::test {

using Journal = std::vector<std::string>;

/// Records "enter B (current A)" / "exit A (current A)"; runs `onEnter` after recording.
struct StateProbe : StateBehaviour {
    explicit StateProbe(Journal& journal) : journal(&journal) {}
    std::string_view Name() const override { return "Probe"; }
    void OnEnterState(IStateBehaviour* parent) override {
        journal->push_back("enter " + std::string(parent->Name()) + Current());
        if (onEnter) onEnter();
    }
    void OnExitState(IStateBehaviour* parent) override {
        journal->push_back("exit " + std::string(parent->Name()) + Current());
    }
    std::string Current() const {
        if (!Runner()) return " (no runner)";
        IStateBehaviour* c = Runner()->CurrentState();
        return " (current " + (c ? std::string(c->Name()) : std::string("none")) + ")";
    }
    Journal* journal;
    std::function<void()> onEnter;
};

/// States and a machine, all owned here. Names are unique per graph (the bank never forgets).
struct Graph {
    explicit Graph(const std::string& machineName = "Machine")
        : machine(MakeAsset<StateMachineDescription>(UniqueKey(machineName))) {}

    /// A state with a StateProbe (unless `probe` is false).
    State* Add(const std::string& name, bool probe = true) {
        states.push_back(MakeAsset<State>(name));
        if (probe) states.back()->stateBehaviours.push_back(std::make_shared<StateProbe>(journal));
        return states.back().get();
    }
    StateTransition& Link(State* from, State* to, StateTransition::TransitionMode mode) {
        StateTransition t;
        t.startState = from;
        t.endState = to;
        t.transitionMode = mode;
        machine->_stateTransitions.push_back(t);
        return machine->_stateTransitions.back();
    }
    std::string TransitionKey() const { return "On" + std::string(machine->Name()) + "Transition"; }

    Journal journal;
    std::vector<std::unique_ptr<State>> states;
    std::unique_ptr<StateMachineDescription> machine;
};

/// Keeps "A->B (Manual)" for every transition event it hears.
struct TransitionLog {
    void On(const StateTransition& t) {
        static const char* modes[] = {"Automatic", "Manual", "AutomaticAndManual"};
        seen.push_back((t.startState ? std::string(t.startState->Name()) : "none") + "->" +
                       (t.endState ? std::string(t.endState->Name()) : "none") + " (" +
                       modes[static_cast<int>(t.transitionMode)] + ")");
        last = &t;
    }
    Handler<StateTransition> Self() {
        return Handler<StateTransition>::Method<&TransitionLog::On>(*this);
    }
    std::vector<std::string> seen;
    const StateTransition* last = nullptr;
};

}  // namespace em::test
