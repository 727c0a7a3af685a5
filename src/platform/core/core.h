#pragma once
// The engine core: scene objects and their lifecycle, the frame, time, timed sequences, and
// the small facades every part of the game uses.
//
// Objects and references
//   object.h             Object (slot + generation), Ref<T> checked handles, DescribeForLog
//   game_object.h        GameObject: name, tag, layer, activation, components, finding;
//                        Destroy (deferred to the end of the frame)
//   transform.h          Transform: hierarchy, local / world placement, axes (left-handed),
//                        Euler degrees (Z, X, Y), moves watched by physics
//   component.h          Component: the hooks (OnWake ... OnDestroy, triggers, collisions),
//                        enabled switch, timed sequences; HookMaskOf<T>
//   scene.h              Scene: owns objects, runs each phase over the components that
//                        override its hook, deferred destroys, storage scenes for templates,
//                        lookups that pass dying objects by, keep-alive across loads
//   scene_singleton.h    SceneSingleton<T>: one per type, found in the scene
//
// The frame
//   runtime.h            Runtime: the scene, sequences, clock, preference store and scene
//                        replacing of the running engine (the engine above fills it);
//                        ActiveScene()
//   current_instance.h   CurrentInstance<T>: the facility state a facade reaches (input,
//                        physics, tweens, renderers), installed by the engine above
//   time.h               TimeState, FrameClock (fixed-step accumulator), Time:: facade
//   sequence.h           Sequence coroutines and their waits (WaitSeconds, WaitRealSeconds,
//                        NextFrame, NextPhysicsStep, WaitUntil)
//   sequence_scheduler.h SequenceScheduler: resumes what is due
//
// Facades
//   log.h                Log::Info / Warning / Error, LogCapture for tests
//   trace.h              Trace:: JSON lines of what happened in a run
//   random.h             Random:: seeded facade, RandomStream
//   preference_store.h   PreferenceStore: one JSON file, atomic writes, damaged files set aside
//   prefs.h              Prefs:: the current engine's store
//   color.h              Color and its conversions

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/preference_store.h"
#include "platform/core/prefs.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/scene_singleton.h"
#include "platform/core/sequence.h"
#include "platform/core/sequence_scheduler.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/core/transform.h"
