#pragma once
// Physics: what the engine offers for trigger volumes, rigid bodies and ray casts.
//
// physics_world.h    PhysicsWorld: bodies (box, sphere, capsule; static, kinematic, dynamic,
//                    trigger), poses, velocities and forces, the layer matrix, fixed steps
//                    with trigger enter / stay / exit and collision-enter events, ray casts.
//
// Private to this folder (they pull in Bullet or are details of PhysicsWorld):
// world_state.h      the body table and Bullet objects behind PhysicsWorld
// body_shapes.h      body descriptions checked and turned into Bullet shapes
// contact_tracker.h  touching pairs of consecutive steps turned into events
// bullet_world.h     Bullet's world, dispatcher and island manager tuned for many triggers

#include "platform/physics/physics_world.h"  // IWYU pragma: export
