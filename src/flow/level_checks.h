#pragma once
// What a level template needs before it can be played to its end, checked when the content
// loads: a Level at its root, a track to run along and a trigger that starts the shaft. A level
// without them would load without a word and never end.
//
//   a track       the Level's levelSpline, two or more points, 1 m to 100 km along them
//   an end        a level with a shaft (something with an EndingTrigger operation) needs a
//                 trigger collider whose TriggerEnterListener calls EndingTrigger, every side
//                 between 1 cm and 1 km; scripted demo levels without a shaft need none

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/game_object.h"

namespace em {

/// The shortest and longest track a level may have, in metres along its points.
inline constexpr float kMinTrackLength = 1.0f;
inline constexpr float kMaxTrackLength = 100'000.0f;
/// The smallest and largest side of the end trigger, in metres.
inline constexpr float kMinTriggerSide = 0.01f;
inline constexpr float kMaxTriggerSide = 1'000.0f;

/// Adds a problem for each thing the level template at `root` lacks; `file` names the
/// template in the messages ("templates/levels/level1.json").
void CheckLevelTemplate(const GameObject& root, std::string_view file,
                        std::vector<std::string>& problems);

}  // namespace em
