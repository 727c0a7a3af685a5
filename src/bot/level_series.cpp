/*
 * Follows a run of several levels by comparing the flow's state name after a frame with the last
 * one seen and acting only on a change. Entering play opens an attempt and stores its start
 * values; a win or loss closes it and decides whether the level counts as played. Trace lines take
 * their numbers from named int assets and those start values.
 */
#include "bot/level_series.h"

#include <nlohmann/json.hpp>

#include "flow/levels_bank.h"
#include "foundations/state_machine_manager.h"
#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"
#include "platform/core/game_object.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace em::bot {

namespace {

int IntAsset(const char* name, int fallback) {
    const auto* data = AssetRegistry::Find<IntScriptableData>(name);
    return data ? data->Value() : fallback;
}

}  // namespace

// Each link is tested before the next is followed, so a scene without a flow, runner or current
// state gives an empty phase.
std::string CurrentPhase() {
    const GameObject* flow = Engine::Current().ActiveScene().Find("Flow");
    const auto* m = flow ? flow->GetComponent<StateMachineManager>() : nullptr;
    if (!m || !m->Runner() || !m->Runner()->CurrentState()) return {};
    return std::string(m->Runner()->CurrentState()->Name());
}

void LevelSeries::AfterFrame() {
    if (finished_) return;
    // Comes before the phase comparison, whose early return would otherwise skip units that change
    // within a phase.
    if (running_) NoteUnits(false);
    const std::string phase = CurrentPhase();
    if (phase == phase_) return;
    phase_ = phase;
    // The last end screen is passed like the others ("Next" pays and stores the level's
    // earnings and moves the saved level on): the run ends once the game has left it.
    if (lastScreenShown_) {
        if (phase != "Win" && phase != "Fail") finished_ = true;
        return;
    }
    const double now = Engine::Current().GetTime().time;
    // The running_ test keeps a return to play within an attempt from starting a second one.
    if (phase == "InGame" && !running_) {
        running_ = true;
        level_ = IntAsset("LevelNumber", 0);
        if (const auto* bank = AssetRegistry::Find<LevelsBank>("Levels")) {
            chapter_ = bank->CurrentChapterID();
            subLevel_ = bank->CurrentSubLevelID();
        }
        attempt_ = level_ == lastLevel_ ? attempt_ + 1 : 1;
        unitsAtShaft_ = -1;
        moneyAtStart_ = IntAsset("Money", 0);
        startTime_ = now;
        Trace::Write("level_start", {{"level", level_},
                                     {"chapter", chapter_},
                                     {"sub_level", subLevel_},
                                     {"attempt", attempt_}});
        // Clears the last attempt's count, so an equal starting count is still written; startTime_
        // is already set, as the line's time needs.
        unitsNoted_ = -1;
        NoteUnits(true);
    } else if (phase == "EndOfLevel" && running_) {
        unitsAtShaft_ = IntAsset("PlayerUnits", 0);
    } else if ((phase == "Win" || phase == "Fail") && running_) {
        endTime_ = now;
        EndAttempt(phase == "Win");
    }
}

void LevelSeries::NoteUnits(bool force) {
    if (!Trace::Enabled()) return;
    const int units = IntAsset("PlayerUnits", 0);
    const double since = Engine::Current().GetTime().time - startTime_;
    // A change that comes too soon is not lost: unitsNoted_ keeps the old count, so later frames
    // compare again. After a line at 12.40, a change at 12.45 waits until 0.1 s has passed. Force
    // skips the wait, not the equality test.
    if (units == unitsNoted_ || (!force && since - unitsNotedAt_ < kUnitsEvery)) return;
    unitsNoted_ = units;
    unitsNotedAt_ = since;
    Trace::Write("units",
                 {{"level", level_}, {"attempt", attempt_}, {"since", since}, {"units", units}});
}

void LevelSeries::EndAttempt(bool won) {
    NoteUnits(true);
    running_ = false;
    Trace::Write("level_end", {{"level", level_},
                               {"chapter", chapter_},
                               {"sub_level", subLevel_},
                               {"attempt", attempt_},
                               {"won", won},
                               {"units_at_shaft", unitsAtShaft_},
                               {"run_time", endTime_ - startTime_},
                               {"money", IntAsset("Money", 0) - moneyAtStart_}});
    // Set before the early return, so a retry of the same level is numbered attempt 2.
    lastLevel_ = level_;
    if (!won && attempt_ < 2) return;  // "Try again" plays it once more
    // Counts levels, not attempts: level 3 lost twice and level 4 won give two played and one win.
    ++played_;
    if (won) ++wins_;
    if (played_ >= levels_) {
        lastScreenShown_ = true;
        return;
    }
    // A second loss: the level after it comes next, as if the player skipped ahead. The reload
    // "Try again" starts reads the stored level number.
    if (!won) Prefs::SetInt("CurrentLevelID", level_ + 1);
}

}  // namespace em::bot
