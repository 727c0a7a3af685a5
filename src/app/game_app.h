#pragma once
// The run: builds the engine, loads the content and the first scene, and drives frames either
// from a window (real time, real pointer) or headless (fixed 1/60 s, scripted pointer).

#include "app/run_options.h"

namespace em::app {

/// Plays or runs the game as asked; returns the process exit code (0 ok, 2 bad content or
/// arguments, 3 no window could be made).
int RunGame(const RunOptions& options);

/// Registers every class that content files may name. Safe to call more than once.
void RegisterGameTypes();

}  // namespace em::app
