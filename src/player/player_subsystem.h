#pragma once
// The player: evolution units and the carried object, running and steering. Main thread only.
//
//   object_data.h             ObjectData, ObjectDataBank (the timeline: GetObjectInTimeline,
//                             GetValByLevel, GetFIll), ObjectItem
//   evolution_unit_manager.h  EvolutionUnitManager: every change of units (two forms)
//   player.h                  Player: Init per level, SetObject, StartRace / EndRace, speed
//   player_controller.h       PlayerController: steering per physics step, knock-back, hooks
//   player_types.h            RegisterPlayerTypes()

#include "player/evolution_unit_manager.h"
#include "player/object_data.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "player/player_types.h"
