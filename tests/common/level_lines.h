#pragma once
// Finger scripts through the shipped levels, for tests that play the whole game headless: the
// finger goes down in the middle and steers into one gate of each pair (a tenth of the screen's
// width from the middle of the track is one gate).

#include <string>
#include <vector>

#include "common/game_driver.h"
#include "platform/core/trace.h"

namespace em::test {

using Script = std::vector<GameDriver::Step>;

/// Level 1: the big gate of each of the three pairs of adding gates, left (+20), right (+30),
/// left (+40), past the mining gate and into the shaft; the level is won.
inline const Script kWinningLine = {
    {0.0, PointerEvent::Kind::Down, 0.5f},  {0.2, PointerEvent::Kind::Move, 0.40f},
    {3.5, PointerEvent::Kind::Move, 0.60f}, {6.8, PointerEvent::Kind::Move, 0.40f},
    {10.0, PointerEvent::Kind::Up, 0.40f},
};

/// Plays level 1 from the menu along kWinningLine until the win screen, the run's trace lines
/// going into `trace` when one is given; whether the win screen came within a minute.
inline bool WinLevelOne(GameDriver& game, std::vector<std::string>* trace = nullptr) {
    if (trace) Trace::BeginCapture();
    const bool won = game.Play(
        kWinningLine, [&] { return game.State() == "Win"; }, 60.0);
    if (trace) *trace = Trace::EndCapture();
    return won;
}

/// Level 2: both removing gates, right (-5 of the starting 10), then left (-15); the level is
/// lost.
inline const Script kLosingLine = {
    {0.0, PointerEvent::Kind::Down, 0.5f},
    {0.2, PointerEvent::Kind::Move, 0.60f},
    {4.6, PointerEvent::Kind::Move, 0.40f},
    {9.0, PointerEvent::Kind::Up, 0.40f},
};

}  // namespace em::test
