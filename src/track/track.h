#pragma once
// What the player meets on the track: value gates, obstacles and collectibles, mining gates
// with their block groups and the tool, and the end-of-level shaft with its payout. Every
// track object recognises the player by the collider tag "Player". Main thread only.
//
//   gate.h                 Gate (GateParameters, gateSide): removing and adding gates
//   gate_placement.h       GateArea, GateStatic (x = ±2.5), GateBounce (sliding)
//   evolution_unit_tag.h   EvolutionUnitTag: the units over the player, tinted on changes
//   obstacle.h             Obstacle, ObstacleArea (x = ±2.25), DataCollectible
//   tool_instance.h        ToolInstance (the player's CarriedTool): swings, end-shaft
//                          swings, growth, poses
//   mining_gate.h          MiningGate (failedGate, StaticEvent): the pass test and the countdown
//   blocks.h               Blocks: cracks, gems that fly to the counter and pay, the shatter
//   ending_manager.h       EndingManager (the shaft loop), EndingObjectVisualizer
//   ending_gain_manager.h  EndingGainManager: the level's gain label and its payout
//   track_types.h          RegisterTrackTypes()

#include "track/blocks.h"
#include "track/ending_gain_manager.h"
#include "track/ending_manager.h"
#include "track/evolution_unit_tag.h"
#include "track/gate.h"
#include "track/gate_placement.h"
#include "track/mining_gate.h"
#include "track/obstacle.h"
#include "track/tool_instance.h"
#include "track/track_types.h"
