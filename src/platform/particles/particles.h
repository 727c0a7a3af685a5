#pragma once
// Particle effects: emitters on game objects, the world that steps and draws them, and how their
// settings read from content. docs/particles.md is the guide.
//
// Settings ........... particle_types.h    FloatRange, ColorRange (constant or random between
//                                          two), ParticleShape (Point / Sphere / Cone / Box),
//                                          ParticleEmission with ParticleBurst, ParticleSimulation-
//                                          Space, SizeOverLifetime, ColorOverLifetime
// The emitter ........ particle_system.h   ParticleSystem (Play / Stop / Clear / Emit / IsPlaying
//                                          / IsAlive, start colour), ParticleStopListener
// Simulation ......... particle_world.h    ParticleWorld (Update(dt) once a frame, AppendDraws,
//                                          gravity, pooled chunk storage), Particle
// Content ............ particle_content.h  codecs of the ranges and the size curve,
//                                          RegisterParticleTypes

#include "platform/particles/particle_content.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/particle_types.h"
#include "platform/particles/particle_world.h"
