#pragma once
// A state graph for the game-flow tests: the level phases (InGame, Mining, EndOfLevel) and the
// top-level states (Menu, Playing, Won, Lost) on machines of their own, each run by a
// StateMachineManager on its own object. Manual transitions follow the flow of one level.

#include <memory>
#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"

namespace em::flowtest {

struct FlowGraph {
    FlowGraph() {
        phases = test::MakeAsset<StateMachineDescription>(test::UniqueKey("Phases"));
        top = test::MakeAsset<StateMachineDescription>(test::UniqueKey("Top"));
        ingame = Add("InGame");
        mining = Add("Mining");
        eol = Add("EndOfLevel");
        menu = Add("Menu");
        playing = Add("Playing");
        won = Add("Won");
        lost = Add("Lost");
        phases->_startingState = ingame;
        Link(*phases, ingame, mining);
        Link(*phases, mining, ingame);
        Link(*phases, ingame, eol);
        top->_startingState = menu;
        Link(*top, menu, playing);
        Link(*top, playing, won);
        Link(*top, playing, lost);
        Link(*top, won, menu);
        Link(*top, lost, menu);
    }
    /// Managers for both machines, started (their runners exist after one frame).
    void Start(Engine& engine) {
        phasesManager = GameObject::Create("PhaseMachine")->AddComponent<StateMachineManager>();
        phasesManager->description = phases.get();
        topManager = GameObject::Create("GameStates")->AddComponent<StateMachineManager>();
        topManager->description = top.get();
        engine.RunFrame(1.0 / 60.0);
    }
    static std::string CurrentOf(const StateMachineManager* m) {
        if (!m || !m->Runner() || !m->Runner()->CurrentState()) return "none";
        return std::string(m->Runner()->CurrentState()->Name());
    }
    std::string Phase() const { return CurrentOf(phasesManager); }
    std::string Top() const { return CurrentOf(topManager); }

    State* Add(const std::string& name) {
        states.push_back(test::MakeAsset<State>(name));
        return states.back().get();
    }
    static void Link(StateMachineDescription& m, State* from, State* to) {
        StateTransition t;
        t.startState = from;
        t.endState = to;
        t.transitionMode = StateTransition::TransitionMode::Manual;
        m._stateTransitions.push_back(t);
    }

    std::vector<std::unique_ptr<State>> states;
    std::unique_ptr<StateMachineDescription> phases, top;
    State *ingame, *mining, *eol, *menu, *playing, *won, *lost;
    StateMachineManager* phasesManager = nullptr;
    StateMachineManager* topManager = nullptr;
};

}  // namespace em::flowtest
