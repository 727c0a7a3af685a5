#pragma once
// Offset shapes for punch and jump tweens: pure functions of linear progress t in [0,1] that
// start and end at 0. A wrapper scales them by its strength / height and adds them to the
// animated value.

namespace em {

/// Decaying oscillation for punches: rises to exactly 1 at the first peak, then swings back
/// and forth with a linearly shrinking amplitude, landing on 0 at t = 1. vibrato = number of
/// half swings (at least 1); elasticity in [0,1] scales the swings past the rest point (0: only
/// pushes out and back, 1: swings as far behind as ahead).
float PunchOffset(float t, int vibrato, float elasticity);

/// numJumps (at least 1) equal parabolic hops of height 1 over t in [0,1]; 0 at both ends and
/// between hops.
float JumpOffset(float t, int numJumps);

}  // namespace em
