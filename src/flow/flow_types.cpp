#include "flow/flow_types.h"

#include "flow/event_handler.h"
#include "flow/game_controller.h"
#include "flow/level_loader.h"
#include "flow/levels_balancing.h"
#include "flow/levels_bank.h"
#include "flow/reset.h"
#include "flow/state_transition_manager.h"
#include "flow/transition_screen_manager.h"
#include "flow/tutorial_manager.h"
#include "platform/anim/animation_codecs.h"
#include "platform/content/content.h"

namespace em {

void RegisterFlowTypes() {
    RegisterLevelTypes();
    RegisterLevelLoadingTypes();
    RegisterStruct<LevelsBalancing::IntRange>("IntRange");
    RegisterAsset<LevelsBalancing>("LevelsBalancing", [](TypeBuilder<LevelsBalancing>& t) {
        t.Field("maxLevel", &LevelsBalancing::maxLevel)
            .Field("lifeRange", &LevelsBalancing::lifeRange)
            .Field("lifeEvolution", &LevelsBalancing::lifeEvolution)
            .Field("coinsGainRange", &LevelsBalancing::coinsGainRange)
            .Field("coinsGainEvolution", &LevelsBalancing::coinsGainEvolution);
    });
    RegisterStruct<StatesBank>("StatesBank");
    RegisterComponent<StateTransitionManager>(
        "StateTransitionManager", [](TypeBuilder<StateTransitionManager>& t) {
            t.Field("stateMachineManager", &StateTransitionManager::stateMachineManager)
                .Field("statesBank", &StateTransitionManager::statesBank)
                .Operation("SetState", static_cast<void (StateTransitionManager::*)(State*)>(
                                           &StateTransitionManager::SetState))
                .Operation("SetStates", &StateTransitionManager::SetStates);
        });
    RegisterComponent<GameController>("GameController", [](TypeBuilder<GameController>& t) {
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
    });
    RegisterComponent<EventHandler>("EventHandler", [](TypeBuilder<EventHandler>& t) {
        t.Operation("Event_LevelStarted", &EventHandler::Event_LevelStarted)
            .Operation("Event_LevelCompleted", &EventHandler::Event_LevelCompleted)
            .Operation("Event_LevelFailed", &EventHandler::Event_LevelFailed)
            .Operation("Event_GameplayStarted", &EventHandler::Event_GameplayStarted)
            .Operation("Event_MainMenuLoaded", &EventHandler::Event_MainMenuLoaded);
    });
    RegisterComponent<TransitionScreen>("TransitionScreen");
    RegisterComponent<TransitionScreenManager>("TransitionScreenManager");
    RegisterComponent<Reset>("Reset");
    RegisterComponent<TutorialManager>("TutorialManager");
    RegisterComponent<TutorialTriggerExample>("TutorialTriggerExample");
}

}  // namespace em
