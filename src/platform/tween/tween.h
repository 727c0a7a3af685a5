#pragma once
// Tweens: time -> eased progress -> a value a wrapper writes somewhere.
//
// ---- Easing (easing.h) ----------------------------------------------------------------------
// Ease, kDefaultEase       the named easings; OutQuad when none is given
// Evaluate(ease, t)        eased progress, exact 0 at 0 and 1 at 1
// EaseFromName / EaseName  content-file spelling ("OutBack")
//
// ---- Engine (tween_engine.h) ----------------------------------------------------------------
// TweenEngine              owns the pool; Start(duration, apply[, begin]), Update(scaled,
// unscaled),
//                          KillAll(target, complete), Clear, Reserve
// TweenHandle              checked reference: IsActive, IsPlaying, Pause/Play, Kill(complete),
//                          Elapsed, Duration; chained setters for ease or curve, delay, loops
//                          (Restart / Yoyo), real time, speed based + distance, target key and
//                          the start / step / completion callbacks
// LoopType                 Restart, Yoyo
// TweenBegin               begin hook: reads the start value after the delay, returns the distance
//
// ---- Wrappers -------------------------------------------------------------------------------
// transform_tweens.h       Move, LocalMove, LocalRotate, Scale, Jump, punches, Float, Vector2, Vec4
// rect_tweens.h            AnchorPos, Anchors, SizeDelta of a UI RectTransform
// color_tweens.h           material, sprite, line, label and UI graphic colours, group alpha
//
// ---- Offset shapes (tween_shapes.h) ---------------------------------------------------------
// PunchOffset(t, vibrato, elasticity)   decaying oscillation 0 -> 1 -> ... -> 0
// JumpOffset(t, numJumps)               parabolic hops of height 1
//
// Custom easing curves are AnimationCurve (platform/core/animation_curve.h).

#include "platform/tween/easing.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_shapes.h"
