#pragma once
// The four top-level game states (menu, playing, won, lost) and the requests for them, at once
// or after a delay in scaled game time. Requests are manual transitions of the machine run by
// `stateMachineManager`.
//
//   {"type": "StateTransitionManager", "stateMachineManager": {"ref": "GameStates"},
//    "statesBank": {"menuState": {"asset": "Menu"}, "inGameState": {"asset": "InGame"},
//                   "winState": {"asset": "Win"}, "failState": {"asset": "Fail"}}}

#include "foundations/state.h"
#include "foundations/state_machine_manager.h"
#include "platform/core/sequence.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

/// The state assets behind the four top-level states; editor-set, any may be null.
struct StatesBank {
    State* menuState = nullptr;
    State* inGameState = nullptr;
    State* winState = nullptr;
    State* failState = nullptr;
    static void Reflect(TypeBuilder<StatesBank>& t);
};

class StateTransitionManager : public Singleton<StateTransitionManager> {
  public:
    static void Reflect(TypeBuilder<StateTransitionManager>& t);
    enum class States { Menu = 0, InGame = 1, Win = 2, Fail = 3 };

    /// The component running the game's machine; requests go to its description.
    Ref<StateMachineManager> stateMachineManager;
    StatesBank statesBank;

    /// Requests `newState` on the machine now (a null state is refused by the machine).
    void SetState(State* newState);
    /// After `delay` seconds of scaled game time when delay > 0, else now. A pending request
    /// is dropped when this component is disabled or destroyed; several may be pending.
    void SetState(State* newState, float delay);
    /// The bank's state for Menu, InGame, Win or Fail; any other value does nothing.
    void SetState(States newState);
    /// The same delay rule; the bank is read when the request fires.
    void SetState(States newState, float delay);

    /// For callback lists, which pass a single int: SetState(States(value)).
    void SetStates(int newState) { SetState(static_cast<States>(newState)); }

  private:
    Sequence Delayed(State* newState, float delay);
    Sequence Delayed(States newState, float delay);
};

}  // namespace em
