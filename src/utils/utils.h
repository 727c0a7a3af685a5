#pragma once
// The game's utility library. Main thread only.
//
// ---- Singletons (singleton.h, mono_singleton.h) ---------------------------------------------
// Singleton<T>             Instance(): cached, else found in the scene, else made
// MonoSingleton<T>         one per type: a second destroys its object; keepAlive across loads
// AssetSingleton<T>        a data asset that becomes T::Instance() on Init()
// IInitializable, InitializableAssetReference   Init() on a list of data assets
//
// ---- Extensions (extensions.h) --------------------------------------------------------------
// TransformExtensions, PhysicsExtensions, SceneExtensions, ListExtensions,
// ScriptableEventExtensions, VectorExtensions, MathExtensions, ColorExtensions,
// LayerMaskExtensions
//
// ---- Animation events (animation_events.h) --------------------------------------------------
// AnimationEvents          PlayEvent from clips, AddListener / RemoveListener by name,
//                          SetTriggerAndWaitEvent (real-time time-out)
// AnimationSoundEvents     PlaySound: accepted, silent
//
// ---- Listeners and helpers (contact_listeners.h, small_components.h) ------------------------
// TriggerEnterListener, TriggerExitListener, CollisionEnterListener   tag-filtered callbacks
// InvokeAfterDelay         a callback `delay` seconds after each enable
// AutoOrbitCamera          turns a virtual camera's orbit at `speed` degrees per second
// RootMotionRedirect       root motion onto a rigid body's kinematic moves
// ConditionalHideAttribute editor-only field attribute
//
// ---- Registration (utils_types.h) -----------------------------------------------------------
// RegisterUtilsTypes()

#include "utils/animation_events.h"
#include "utils/contact_listeners.h"
#include "utils/extensions.h"
#include "utils/mono_singleton.h"
#include "utils/singleton.h"
#include "utils/small_components.h"
#include "utils/utils_types.h"
