#pragma once
// Animation: curves, clips of curves and events bound to an object tree, a state machine that
// picks clips from parameters, and a plain clip player. The content format and the rules of
// the state machine are described in docs/animation.md.
//
// Curves
//   core/animation_curve.h Keyframe, AnimationCurve: cubic Hermite keys (also custom easings,
//                         line widths); they live in core so every facility can hold one
//
// Clips
//   animation_clip.h      ClipCurve (path + property + curve), AnimationEvent, AnimationClip
//                         (data asset or inline), ClipRef (how a field holds a clip)
//   clip_sampler.h        ClipSampler: a clip bound to a tree; pose, events, root motion;
//                         CheckClipBindings for load-time checks
//
// State machines
//   animator_controller.h AnimatorController (data asset): parameters, states, transitions,
//                         conditions; AnimatorHash (FNV-1a)
//   animator.h            Animator component, AnimatorStateInfo, RootMotionReceiver
//
// Clip animation
//   clip_player.h         ClipPlayer component: named clips, Play / Stop / IsPlaying / ClipLength
//
// Content
//   animation_codecs.h    Codecs for clip curves, events, clip links, parameters
//   animation_types.h     RegisterAnimationTypes()

#include "platform/anim/animation_clip.h"
#include "platform/anim/animation_types.h"
#include "platform/anim/animator.h"
#include "platform/anim/animator_controller.h"
#include "platform/anim/clip_player.h"
#include "platform/anim/clip_sampler.h"
#include "platform/core/animation_curve.h"
