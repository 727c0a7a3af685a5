/*
 * Ties the flow classes to the text names that content uses for them, such as "GameController" in
 * a "type" entry.
 */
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

// Level and level-loading types come from their own functions; the others are registered here as
// struct, asset or component. A name is independent of the C++ one, as IntRange shows by dropping
// its outer class, so changing a string breaks content that uses it.
void RegisterFlowTypes() {
    RegisterLevelTypes();
    RegisterLevelLoadingTypes();
    RegisterStruct<LevelsBalancing::IntRange>("IntRange");
    RegisterAsset<LevelsBalancing>("LevelsBalancing");
    RegisterStruct<StatesBank>("StatesBank");
    RegisterComponent<StateTransitionManager>("StateTransitionManager");
    RegisterComponent<GameController>("GameController");
    RegisterComponent<EventHandler>("EventHandler");
    RegisterComponent<TransitionScreen>("TransitionScreen");
    RegisterComponent<TransitionScreenManager>("TransitionScreenManager");
    RegisterComponent<Reset>("Reset");
    RegisterComponent<TutorialManager>("TutorialManager");
    RegisterComponent<TutorialTriggerExample>("TutorialTriggerExample");
}

}  // namespace em
