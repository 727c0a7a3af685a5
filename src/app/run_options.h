#pragma once
// What one run of the game was asked to do, from the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/render_frame.h"

namespace em::app {

struct RunOptions {
    bool headless = false;
    /// Stop after this many frames / this much game time (headless default: 600 frames).
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::filesystem::path saveDir;      // empty: $XDG_DATA_HOME/epoch-miner (a temporary folder
                                        // for unattended runs)
    std::filesystem::path contentDir;   // empty: the content/ folder next to the sources
    std::string scene;                  // empty: the first scene of the build list
    std::filesystem::path tracePath;    // empty: no trace file
    std::filesystem::path inputScript;  // scripted pointer input (headless runs, bots)
    std::filesystem::path screenshot;   // PNG written after the last frame
    bool fullscreen = false;
    /// The run's screen in pixels, the window's or a headless run's; 0: the project's size for
    /// the scene the run starts in (content/project.json "window").
    int width = 0, height = 0;
    /// --msaa N: anti-aliasing samples for this run; unset keeps the project's.
    std::optional<int> msaa;
    /// --aa fxaa|msaa|off: the anti-aliasing of this run; unset keeps the project's (--msaa 0
    /// alone turns it off, --msaa N alone picks multisampling).
    std::optional<AntiAliasing> antiAliasing;
    /// --no-shadows: the sun casts no shadows this run.
    bool noShadows = false;
    bool mute = false;       // silent for this run; the stored mute switch is left as it is
    bool seedGiven = false;  // --seed was on the command line (a replay's own seed yields)
    /// The autopilot that plays instead of the pointer: "good", "bad", "random"; empty: none.
    std::string bot;
    /// The level to start at (0-based, as the catalogue counts), and how many to play in a row.
    std::optional<int> level;
    std::optional<int> levels;
    std::filesystem::path recordPath;  // the session's pointer input is written here
    /// --watch: a window run reloads the content when one of its files changes.
    bool watch = false;

    /// Runs that must repeat (bots, recordings, chosen levels) start from a fresh save and
    /// advance the game 1/60 s per frame, as a replay will.
    bool Repeatable() const {
        return Unattended() || !bot.empty() || !recordPath.empty() || level || levels;
    }

    /// Headless and screenshot runs: fixed frame time, no pacing, no player save.
    bool Unattended() const { return headless || !screenshot.empty(); }
};

/// A whole number from the command line: {"", n}, or {what is wrong, 0} ("not a whole number",
/// "too large").
std::pair<std::string, int64_t> ParseWhole(const std::string& text);
/// A seed: a whole number from 0 to 2^64-1; {what is wrong, 0} otherwise (a negative seed or one
/// past 64 bits is refused rather than turned into another seed).
std::pair<std::string, uint64_t> ParseSeed(const std::string& text);

/// Parses "WxH" (each 64..8192); false for anything else.
bool ParseSize(const std::string& text, int& width, int& height);

/// Default save folder: $XDG_DATA_HOME/epoch-miner, else ~/.local/share/epoch-miner.
std::filesystem::path DefaultSaveDir();
/// Default content folder: $EM_CONTENT_DIR, else the content/ folder of the source tree, else
/// the content installed beside the program (<prefix>/share/epoch-miner/content).
std::filesystem::path DefaultContentDir();

/// Checks that the files the run will write (--trace, --screenshot, --record) can be made: their
/// folder must exist (no folder is created for them) and nothing may stand at the name but a
/// regular file or a link to one. Empty when fine, else one message naming the option and what
/// is wrong.
std::string CheckOutputFolders(const RunOptions& options);

/// The names of the scenes that contentDir/project.json lists, in build order (a scene's
/// "name", or its file name). Empty when the list cannot be read; for --help, which must not
/// load the whole content.
std::vector<std::string> ListSceneNames(const std::filesystem::path& contentDir);

/// The default screen sizes of contentDir/project.json for --help: "540x960; 1280x720 for
/// Sandbox, Facilities" (the project's size, then the scenes that open at their own).
std::string DescribeScreenSizes(const std::filesystem::path& contentDir);

}  // namespace em::app
