#pragma once
// States of the game-state machine and the behaviours designers place in them.
//
//   State                 a data asset; entering or leaving it runs its behaviours in order
//   BasicStateBehaviour   raises the string events "On<State>Enter" / "On<State>Exit"
//                         (EventProvider<std::string>, value: the state's name)
//   EventStateBehaviour   invokes the event assets onEnter / onExit
//   NestedState           runs another state's behaviours as if that state were entered
//
//   {"type": "State", "stateBehaviours": [ {"type": "BasicStateBehaviour"},
//       {"type": "EventStateBehaviour", "_name": "Fade", "onEnter": {"asset": "FadeIn"}},
//       {"type": "NestedState", "state": {"asset": "Playing"}} ]}

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundations/scriptable_event.h"
#include "foundations/state_interfaces.h"
#include "platform/content/data_asset.h"

namespace em {

template <class T>
class TypeBuilder;

/// A state asset. Its behaviours always receive the state itself as their parent.
class State : public DataAsset, public IStateBehaviour {
  public:
    static void Reflect(TypeBuilder<State>& t);
    /// Authored, in run order.
    std::vector<std::shared_ptr<IStateBehaviour>> stateBehaviours;

    /// The asset's name.
    std::string_view Name() const override { return DataAsset::Name(); }
    /// Every behaviour's OnEnterState(this), in list order.
    void OnEnterState(IStateBehaviour* parentState) override;
    /// Every behaviour's OnExitState(this), in list order.
    void OnExitState(IStateBehaviour* parentState) override;
    /// Every behaviour's Initialize(runner), in list order.
    void Initialize(StateMachineRunner& runner) override;
    void ForgetRunner(const StateMachineRunner& runner) override;

    /// What BasicStateBehaviour raises for this state: the keys "On<name>Enter" and
    /// "On<name>Exit" and the name as the events' value. Spelled once, as the content loads
    /// (again only if the name changes), so changing state allocates nothing.
    struct EventNames {
        std::string name, enter, exit;
    };
    const EventNames& StateEventNames() const;
    void OnAssetEnable() override;

  private:
    mutable EventNames eventNames_;
};

/// A behaviour that keeps the runner it was initialised with.
class StateBehaviour : public IStateBehaviour {
  public:
    /// The runner from Initialize; null before it, and once that runner is gone.
    StateMachineRunner* Runner() const { return runner_; }
    void Initialize(StateMachineRunner& runner) override { runner_ = &runner; }
    void ForgetRunner(const StateMachineRunner& runner) override {
        if (runner_ == &runner) runner_ = nullptr;
    }

  private:
    StateMachineRunner* runner_ = nullptr;
};

/// Broadcasts entering and leaving through the data bank's string events (the names a State
/// parent keeps spelled out).
class BasicStateBehaviour : public StateBehaviour {
  public:
    /// "BasicStateBehaviour".
    std::string_view Name() const override { return "BasicStateBehaviour"; }
    /// EventProvider<std::string>::Invoke("On" + parent name + "Enter", parent name).
    void OnEnterState(IStateBehaviour* parentState) override;
    /// EventProvider<std::string>::Invoke("On" + parent name + "Exit", parent name).
    void OnExitState(IStateBehaviour* parentState) override;
};

/// Invokes event assets on entering and leaving.
class EventStateBehaviour : public StateBehaviour {
  public:
    /// Authored; what Name returns.
    std::string _name;
    /// Authored; either may be null.
    ScriptableEvent<>* onEnter = nullptr;
    ScriptableEvent<>* onExit = nullptr;

    std::string_view Name() const override { return _name; }
    void OnEnterState(IStateBehaviour* parentState) override;
    void OnExitState(IStateBehaviour* parentState) override;
};

/// Runs another state's behaviours (with that state as their parent) when its own state is
/// entered or left. The nested state's behaviours are not initialised by it.
class NestedState : public StateBehaviour {
  public:
    /// Authored; may be null (then nothing runs).
    State* state = nullptr;

    /// "Nested" followed by the nested state's name.
    std::string_view Name() const override;
    void OnEnterState(IStateBehaviour* parentState) override;
    void OnExitState(IStateBehaviour* parentState) override;

  private:
    void Forward(bool entering);
    // A state that nests itself (directly or through others) would recurse without end. Real
    // graphs nest a level or two, and a transition requested from inside a nested state's
    // notification may pass through here again, so only a runaway depth is refused (logged).
    static constexpr int kMaxDepth = 16;
    int depth_ = 0;
    mutable std::string name_;
};

}  // namespace em
