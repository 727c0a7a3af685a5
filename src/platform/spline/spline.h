#pragma once
// Spline paths: what the track and its followers move along.
//
// ---- Path -----------------------------------------------------------------------------------
// SplinePath           points + interpolation (Linear, centripetal CatmullRom, Bezier), open or
//                      closed, sampled by arc-length fraction: position, direction, up, right.
// SplineSample         position and orthonormal frame at one fraction (one table lookup).

//
// ---- Scene ----------------------------------------------------------------------------------
// SplineTrack          a path as a component: local points, world-space samples.
// PathFollower         moves its object along a track: speed, fraction, offsets, triggers at
//                      fractions, end notification.

#include "platform/spline/path_follower.h"
#include "platform/spline/spline_path.h"
