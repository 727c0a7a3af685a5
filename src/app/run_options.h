#pragma once
// What one run of the game was asked to do, from the command line.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace em::app {

struct RunOptions {
    bool headless = false;
    /// Stop after this many frames / this much game time (headless default: 600 frames).
    std::optional<int64_t> frames;
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::filesystem::path saveDir;      // empty: $XDG_DATA_HOME/epoch-miner
    std::filesystem::path contentDir;   // empty: the content/ folder next to the sources
    std::string scene;                  // empty: the first scene of the build list
    std::filesystem::path tracePath;    // empty: no trace file
    std::filesystem::path inputScript;  // scripted pointer input (headless runs, bots)
    std::filesystem::path screenshot;   // PNG written after the last frame
    bool fullscreen = false;
};

/// Default save folder: $XDG_DATA_HOME/epoch-miner, else ~/.local/share/epoch-miner.
std::filesystem::path DefaultSaveDir();
/// Default content folder: $EM_CONTENT_DIR, else the content/ folder of the source tree.
std::filesystem::path DefaultContentDir();

}  // namespace em::app
