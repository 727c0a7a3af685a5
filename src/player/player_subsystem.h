#pragma once
// The player: evolution units and the carried object, running and steering. Main thread only.
//
//   object_data.h             ObjectData, ObjectDataBank (the timeline: GetObjectInTimeline,
//                             GetValByLevel, GetFIll), ObjectItem
//   evolution_unit_manager.h  EvolutionUnitManager: every change of units (two forms)
//   player.h                  Player: Init per level (it hears Level::levelStarted),
//                             SetObject, StartRace / EndRace, speed
//   carried_tool.h            CarriedTool: what the player asks of the tool it carries
//   player_controller.h       PlayerController: steering per physics step, knock-back, hooks
//   joystick.h                JoystickRef, CustomJoystick (floating stick), JoystickController
//   skin_color.h              SkinColorCustomisator (booths), SkinColorExplosion, SkinArea
//   character_animations.h    Characters::CharacterAnimations: "ForwardSpeed" / "SideSpeed"
//                             from the measured motion, game-event bools and triggers
//   transform_velocity.h      Utils::TransformVelocity: velocity from the move per frame
//   ragdoll.h                 Utils::Ragdoll: limbs switched between animation and physics
//   ground_checker.h          Utils::GroundChecker: a short ray for tagged ground
//   player_types.h            RegisterPlayerTypes()

#include "player/carried_tool.h"
#include "player/character_animations.h"
#include "player/evolution_unit_manager.h"
#include "player/ground_checker.h"
#include "player/joystick.h"
#include "player/object_data.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "player/player_types.h"
#include "player/ragdoll.h"
#include "player/skin_color.h"
#include "player/transform_velocity.h"
