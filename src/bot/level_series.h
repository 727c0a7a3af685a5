#pragma once
// A run of several levels in a row (--levels N): a win moves on, a loss is tried once more and
// then the run moves on to the next level anyway, so one headless run covers the catalogue.
// It watches the game's phases after each frame and writes a trace line as each attempt ends:
//
//   {"event":"level_start","level":3,"chapter":1,"sub_level":0,"attempt":1}
//   {"event":"level_end","level":3,"chapter":1,"sub_level":0,"attempt":1,"won":true,
//    "units_at_shaft":85,"run_time":41.2,"money":420}
//
// While an attempt runs, a "units" line notes the player's units whenever they change (at most
// every 0.1 s of game time, and always at the start and the end), "since" the attempt started:
//
//   {"event":"units","level":3,"attempt":1,"since":12.4,"units":140}
//
// "money" is what the player's money grew by from the start of the attempt to the moment the
// next one starts (the shaft's payout is counted on the end screen); "units_at_shaft" is -1
// when the runner never reached the shaft. The gates, mining gates and shaft steps of an
// attempt are the gate_hit, mining_gate and ending_win lines between its two lines.

#include <cstdint>
#include <string>

namespace em::bot {

class LevelSeries {
  public:
    /// Plays `levels` levels; a value below 1 means one.
    explicit LevelSeries(int levels) : levels_(levels < 1 ? 1 : levels) {}

    /// After each frame: notes the phase changes, writes the lines, and on a second loss of a
    /// level stores the next level number, so "Try again" goes on to it.
    void AfterFrame();
    /// True once the last level's last attempt has ended and its end screen has been passed
    /// ("Next" or "Try again" pressed), so the save holds what the run played.
    bool Finished() const { return finished_; }
    int LevelsPlayed() const { return played_; }
    int Wins() const { return wins_; }

  private:
    static constexpr double kUnitsEvery = 0.1;  // seconds of game time between units lines
    void EndAttempt(bool won);
    /// A units line when the units changed since the last one (`force`: however soon).
    void NoteUnits(bool force);
    int levels_;
    int played_ = 0, wins_ = 0;
    bool finished_ = false;
    bool lastScreenShown_ = false;  // the last attempt has ended; its end screen shows
    bool running_ = false;
    std::string phase_;
    int level_ = -1, chapter_ = 0, subLevel_ = 0, attempt_ = 0, lastLevel_ = -1;
    int unitsAtShaft_ = -1;
    int moneyAtStart_ = 0;
    int unitsNoted_ = -1;
    double unitsNotedAt_ = 0.0;
    double startTime_ = 0.0, endTime_ = 0.0;
    bool won_ = false;
};

/// The current phase of the game scene's flow ("Menu", "InGame", "Mining", "EndOfLevel",
/// "Win", "Fail"), or "" when the scene has none.
std::string CurrentPhase();

}  // namespace em::bot
