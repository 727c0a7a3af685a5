#pragma once
// Analytics: the five game-flow events a publisher's dashboard counts. Each call appends one
// JSON line to analytics.jsonl in the folder set at start-up and writes the same event into the
// run trace:
//
//   {"event":"level_started","levelId":3,"frame":812,"time":13.5}
//
// `frame` and `time` are the engine's frame count and scaled game time in seconds (0 when no
// engine runs). The file is only ever appended to, so events of earlier runs stay. Without a
// folder the events go to the trace only. A file that cannot be written is reported once per
// folder; later events keep trying.
//
// Process-wide; the calls may come from any thread.

#include <filesystem>

namespace em {

class DefaultAnalytics {
  public:
    /// The player began level `levelId` (the game's own numbering).
    static void LevelStarted(int levelId);
    /// The level in progress was won.
    static void LevelCompleted();
    /// The level in progress was lost.
    static void LevelFailed();
    /// The player's first input of a level: play has really begun.
    static void GameplayStarted();
    /// The main menu is showing.
    static void MainMenuLoaded();

    /// Folder that holds analytics.jsonl (created when missing); empty: trace only. Set once at
    /// start-up (the save folder); setting it again moves later events to the new folder.
    static void SetOutputFolder(const std::filesystem::path& folder);
    /// The file events are appended to; empty when no folder is set.
    static std::filesystem::path OutputFile();
};

}  // namespace em
