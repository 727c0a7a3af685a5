#pragma once
// Spline paths: what the track and its followers move along.
//
// ---- Path -----------------------------------------------------------------------------------
// SplinePath           points + interpolation (Linear, centripetal CatmullRom, Bezier), open or
//                      closed, sampled by arc-length fraction: position, direction, up, right.
// SplineSample         position and orthonormal frame at one fraction (one table lookup).

#include "platform/spline/spline_path.h"
