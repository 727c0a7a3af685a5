#pragma once
// The run: builds the engine, loads the content and the first scene, and drives frames either
// from a window (real time, real pointer) or headless (fixed 1/60 s, scripted pointer).

#include <string_view>
#include "app/run_options.h"

#include "platform/content/display_settings.h"
#include "platform/window/window.h"

namespace em::app {

/// Plays or runs the game as asked; returns the process exit code (0 ok, 2 bad content or
/// arguments, 3 no window could be made, 130 / 143 stopped by Ctrl-C / SIGTERM, after the
/// summary). Headless and screenshot runs without a save folder use a temporary one, removed
/// at the end.
int RunGame(const RunOptions& options);

/// The run's screen in pixels, headless or in a window: --size (or an input script's "screen"),
/// else the project's size for the scene the run starts in (content/project.json "window":
/// 540x960 for the game, 1280x720 for the landscape sandboxes).
glm::ivec2 RunScreen(const RunOptions& options, const DisplaySettings& display,
                     std::string_view scene);

#ifdef __EMSCRIPTEN__
/// The browser's run: sets it up and hands its frames to the page's animation-frame callback,
/// then returns at once (0), or with RunGame's exit code when the run could not start. The run
/// ends by itself (its summary printed, its preferences written) after its last frame.
int StartBrowserRun(const RunOptions& options);
#endif

/// How the run's window opens: at the run's screen (the project's size scaled down to fit the
/// display, or exactly --size); unattended runs (headless, screenshots) are not paced
/// to the display or to a frame-rate cap.
WindowOptions WindowOptionsFor(const RunOptions& options, const DisplaySettings& display = {},
                               std::string_view scene = {});

/// Registers every class that content files may name. Safe to call more than once.
void RegisterGameTypes();

}  // namespace em::app
