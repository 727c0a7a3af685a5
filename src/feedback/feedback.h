#pragma once
// Feedback: what tells the player that something just happened. Main thread only; everything
// runs in game time unless noted.
//
// ---- Effects (vfx_controller.h) -------------------------------------------------------------
// VFXController            SpawnFX / SpawnFx / PlayUntillAction / ReturnToPool: pooled particle
//                          effects of four kinds (FXs) at world points, for a lifetime
//
// ---- Time (time_manager.h) ------------------------------------------------------------------
// MyTimeManager            SlowMotionInOut, SlowMotionIn, SlowMotionOut, FreezeFrame: the time
//                          scale and the physics step bent together, in real time
// MatrixManager            Toggle: a particle effect for 0.2 s
//
// ---- Hits (hit_fx_canvas.h) -----------------------------------------------------------------
// HitFXCanvas              TemporaryHit(colour, seconds): the full-screen flash
// CalendarTextVisual       TogglePositive / ToggleNegative: the calendar label's animation
// HapticHandler            Light / Medium / Heavy / Success, quiet for 0.2 s after it is made
//
// ---- Floating texts (text_feedback.h) -------------------------------------------------------
// TextFeedbackPool         SpawnTextFeedback(point, text): 0.35 s texts from a fixed pool
// TextFeedback             one pooled text
//
// ---- Pool registry (tamsel_pool.h) ---------------------------------------------------------
// TamselPool               Spawn / Release: copies of a template from one PoolManager each
// PoolManager, Pool<T>     a template's pool: preload, capacity (0: none)
// PoolableObject, PoolableParticle   what a copy does when spawned and released
// ParticleSpawner          Spawn(): a particle copy here, back in the pool when it stops
//
// ---- Registration (feedback_types.h) --------------------------------------------------------
// RegisterFeedbackTypes()

#include "feedback/feedback_types.h"
#include "feedback/hit_fx_canvas.h"
#include "feedback/tamsel_pool.h"
#include "feedback/text_feedback.h"
#include "feedback/time_manager.h"
#include "feedback/vfx_controller.h"
