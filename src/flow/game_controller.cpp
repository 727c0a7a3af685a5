/*
 * Turns gameplay requests into transitions and money changes. Phases go to the machine in _m
 * through Request, while Win and Lose go to the StateTransitionManager and so do not depend on _m.
 */
#include "flow/game_controller.h"

#include "foundations/value_traits.h"

#include "platform/content/reflection.h"

#include <fmt/format.h>

#include "flow/state_transition_manager.h"
#include "platform/core/log.h"

namespace em {

void GameController::OnWake() {
    instance_ = this;
}

// `field` serves only the error text, naming the phase that was asked for when there is no
// machine.
void GameController::Request(State* state, const char* field) {
    if (!_m) {
        Log::Error(fmt::format("GameController: no machine (_m) to request {} on", field), this);
        return;
    }
    _m->StartTransition(state);
}

// The current phase is not looked at, so repeating a value requests the same phase again.
void GameController::SetMining(bool value) {
    if (value)
        Request(_mining, "_mining");
    else
        Request(_ingame, "_ingame");
}

void GameController::StartEOl() {
    Request(_eol, "_eol");
}

void GameController::Win() {
    StateTransitionManager::Instance()->SetState(StateTransitionManager::States::Win);
}

void GameController::Lose() {
    StateTransitionManager::Instance()->SetState(StateTransitionManager::States::Fail);
}

// The display is moved by n, not set to the new total, so a display that lags keeps its lag:
// showing 80 with 100 in the bank, adding 25 gives 105 and 125.
void GameController::AddMoney(int n) {
    if (!_moneyData) {
        Log::Error("GameController.AddMoney: no _moneyData is set; nothing added", this);
        return;
    }
    // The display first, so its listeners see the reward before the bank's change event.
    _moneyData->SetVisualValue(_moneyData->VisualValue() + static_cast<float>(n));
    _moneyData->SetValue(SaturatingAdd(_moneyData->Value(), n));
}

void GameController::Reflect(TypeBuilder<GameController>& t) {
    t.Field("_ingame", &GameController::_ingame)
        .Field("_mining", &GameController::_mining)
        .Field("_eol", &GameController::_eol)
        .Field("_m", &GameController::_m)
        .Field("_moneyData", &GameController::_moneyData)
        .Field("GemsDataSet", &GameController::GemsDataSet)
        .Operation("SetMining", &GameController::SetMining)
        .Operation("StartEOl", &GameController::StartEOl)
        .Operation("Win", &GameController::Win)
        .Operation("Lose", &GameController::Lose)
        .Operation("AddMoney", &GameController::AddMoney);
}

}  // namespace em
