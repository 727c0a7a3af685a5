#pragma once
// The game's flow: in-level phases and outcomes, the four top-level states, the level
// catalogue with its persisted progress, per-level balancing, full-screen transitions and the
// progress reset, tutorial prompts. Main thread only.
//
//   game_controller.h           GameController (Instance, SetMining, StartEOl, Win, Lose,
//                               AddMoney)
//   state_transition_manager.h  StateTransitionManager (States, StatesBank, SetState now or
//                               after a delay)
//   event_handler.h             EventHandler: milestones forwarded to DefaultAnalytics
//   levels_bank.h               LevelData, ChapterData, LevelsBank ("CurrentLevelID", progress)
//   level.h                     Level: a level template's track and starting year;
//                               levelStarted, where the player starts itself
//   level_loader.h              LevelLoader (SetLevel, NextLevel, PreviousLevel, LoadLevel,
//                               the "Level " labels)
//   levels_balancing.h          LevelsBalancing: GetLife, GetCoinsGain
//   transition_screen_manager.h TransitionScreen (the cover's in / out clips),
//                               TransitionScreenManager (TriggerTransition: in, action, out)
//   reset.h                     Reset: RESET_PLAYER_PREFS, RELOAD, RELOAD_TRANSITION
//   tutorial_manager.h          TutorialManager (gesture prompts, messages),
//                               TutorialTriggerExample
//   flow_types.h                RegisterFlowTypes()

#include "flow/event_handler.h"
#include "flow/flow_types.h"
#include "flow/game_controller.h"
#include "flow/level.h"
#include "flow/level_loader.h"
#include "flow/levels_balancing.h"
#include "flow/levels_bank.h"
#include "flow/reset.h"
#include "flow/state_transition_manager.h"
#include "flow/transition_screen_manager.h"
#include "flow/tutorial_manager.h"
