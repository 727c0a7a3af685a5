/*
 * Turns a level's starting year and base year into the whole units a player begins with, and
 * raises the shared event that hands the level to its listeners.
 */
#include "flow/level.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "platform/content/content.h"
#include "platform/core/log.h"

namespace em {

void Level::Reflect(TypeBuilder<Level>& t) {
    t.Field("levelSpline", &Level::levelSpline)
        .Field("startingYear", &Level::startingYear)
        .Field("baseYear", &Level::baseYear, {0, 1'000'000});
}

int Level::StartingUnits(float year) {
    // A float-to-int cast is undefined for NaN and out-of-range values, so these guards must stay
    // ahead of it; 1999.9 gives 1999 and -0.5 gives 0.
    if (std::isnan(year)) return 0;
    // The largest float below 2^31 is 2^31 - 128; anything at or above holds at the int's end.
    if (year >= 2147483648.0f) return std::numeric_limits<int>::max();
    if (year <= -2147483648.0f) return std::numeric_limits<int>::min();
    return static_cast<int>(std::trunc(year));
}

CallbackList<Level*>& Level::levelStarted() {
    static CallbackList<Level*> event;
    return event;
}

int Level::PlayerUnits() const {
    // Adding in 64 bits keeps the sum from overflowing before the clamp: 1,000,000 plus
    // 2,147,483,647 is held at 2,147,483,647.
    const int64_t units =
        static_cast<int64_t>(baseYear) + StartingUnits(startingYear ? startingYear->Value() : 0.0f);
    return static_cast<int>(std::clamp<int64_t>(units, std::numeric_limits<int>::min(),
                                                std::numeric_limits<int>::max()));
}

void Level::Init(LevelData*, ChapterData*) {
    if (levelStarted().ListenerCount() == 0) {
        Log::Error("Level.Init: no Player in the scene to start on this level", this);
        return;
    }
    if (!startingYear)
        Log::Warning("Level.Init: no startingYear is set; the player starts at 0", this);
    levelStarted().Invoke(this);
}

}  // namespace em
