#pragma once
// Physics: what the engine offers for trigger volumes, rigid bodies and ray casts.
//
// physics_world.h   PhysicsWorld: bodies (box, sphere, capsule; static, kinematic, dynamic,
//                   trigger), poses, velocities and forces, the layer matrix, fixed steps with
//                   trigger enter / stay / exit and collision-enter events, ray casts.
//
// bullet_world.h is private to this folder: the Bullet classes behind PhysicsWorld.

#include "platform/physics/physics_world.h"  // IWYU pragma: export
