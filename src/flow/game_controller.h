#pragma once
// The one place gameplay asks for the in-level phases (running, mining, end of level), for the
// level's outcome, and adds in-level money (raised, not stored: MoneyManager stores it later).
//
//   {"type": "GameController", "_ingame": {"asset": "InGame"}, "_mining": {"asset": "Mining"},
//    "_eol": {"asset": "EndOfLevel"}, "_m": {"asset": "LevelPhases"},
//    "_moneyData": {"asset": "Money"}, "GemsDataSet": {"asset": "Gems"}}

#include "economy/gems_data.h"
#include "economy/item_data.h"
#include "foundations/state.h"
#include "foundations/state_machine.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class GameController : public Component {
  public:
    static void Reflect(TypeBuilder<GameController>& t);
    /// The running phase of a level; editor-set.
    State* _ingame = nullptr;
    /// The phase while the player mines a block group; editor-set.
    State* _mining = nullptr;
    /// The end-of-level phase; editor-set.
    State* _eol = nullptr;
    /// The machine the three phases are requested on; editor-set.
    StateMachineDescription* _m = nullptr;
    /// The player's money; editor-set.
    ItemData* _moneyData = nullptr;
    /// Gem templates by tool level, for the mining code.
    GemsData* GemsDataSet = nullptr;

    /// The controller that woke last; none before any woke or once it is destroyed.
    static GameController* Instance() { return instance_.Get(); }

    void OnWake() override;

    /// Requests _mining when true, _ingame when false.
    void SetMining(bool value);
    /// Requests the end-of-level phase.
    void StartEOl();
    /// The level is won: the Win top-level state.
    void Win();
    /// The level is lost: the Fail top-level state.
    void Lose();
    /// VisualValue += n first, then Value += n (n may be negative; nothing clamps, nothing is
    /// stored).
    void AddMoney(int n);

  private:
    void Request(State* state, const char* field);
    static inline Ref<GameController> instance_;
};

}  // namespace em
