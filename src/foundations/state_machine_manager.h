#pragma once
// The scene component that runs a state machine: it makes the runner at its first frame and
// checks automatic transitions every frame.
//
//   {"type": "StateMachineManager", "description": {"asset": "GameStates"}}

#include <memory>

#include "foundations/state_machine.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class StateMachineManager : public Component {
  public:
    static void Reflect(TypeBuilder<StateMachineManager>& t);
    /// Authored; without one the manager stays inert, silently.
    StateMachineDescription* description = nullptr;

    /// The runner; null before the first frame, without a description or a starting state.
    StateMachineRunner* Runner() const { return _runner.get(); }

    /// Makes the runner and hands it to the description; a description without a starting
    /// state is logged and makes none.
    void OnFirstFrame() override;
    /// CheckAutomaticTransition, at most one transition per frame.
    void OnFrame() override;
    /// The runner goes with its manager; the description forgets it.
    void OnDestroy() override;

  private:
    std::unique_ptr<StateMachineRunner> _runner;
    Ref<StateMachineDescription> owner_;  // checked: the content may be unloaded first
};

}  // namespace em
