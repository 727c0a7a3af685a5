/*
 * Rescales the step cost of the EndingManager on the same object once, on wake; without that
 * manager or a percentage the cost stays as authored.
 */
#include "track/shaft_cost.h"

#include <algorithm>
#include <cmath>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "track/ending_manager.h"

namespace em {

void ShaftCost::Reflect(TypeBuilder<ShaftCost>& t) {
    t.Field("costPercent", &ShaftCost::costPercent);
}

int ShaftCost::Scaled(int lose, float percent) {
    if (!std::isfinite(percent)) return lose;
    // Halves round away from zero: 7 at 150 percent is 10.5 and gives 11. The clamp lifts 3 at 10
    // percent from 0 to 1, and its upper bound keeps the cast within int.
    const double scaled = std::round(static_cast<double>(lose) * percent / 100.0);
    return static_cast<int>(std::clamp(scaled, 1.0, 1e9));
}

void ShaftCost::OnWake() {
    EndingManager* shaft = GetGameObject().GetComponent<EndingManager>();
    if (!shaft) {
        Log::Error("ShaftCost: no EndingManager on this object; the shaft keeps its cost", this);
        return;
    }
    if (!costPercent) {
        Log::Warning("ShaftCost: no costPercent is set; the shaft keeps its cost", this);
        return;
    }
    // Overwrites its own input, so a second run would scale again: 10 at 150 percent gives 15,
    // then 23.
    shaft->losePerMine = Scaled(shaft->losePerMine, costPercent->Value());
}

}  // namespace em
