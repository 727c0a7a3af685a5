#pragma once
// The shaft's step cost in units, scaled by an upgrade: on the shaft's object beside its
// EndingManager, it sets losePerMine to the authored cost × percent / 100 (nearest whole unit,
// at least 1) when the level wakes. 100 leaves the authored cost; above 100 every step takes
// and pays more (the shaft pays per unit taken), so the years left at the end become money.
//
//   {"type": "ShaftCost", "costPercent": {"asset": "ShaftCostPercent"}}

#include "foundations/typed_data.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class ShaftCost : public Component {
  public:
    static void Reflect(TypeBuilder<ShaftCost>& t);

    /// The percentage of the authored step cost (the Rich shaft upgrade's value); editor-set.
    FloatScriptableData* costPercent = nullptr;

    void OnWake() override;

    /// The step cost for an authored `lose` at `percent`: round(lose × percent / 100), at
    /// least 1; a percent that is not a number leaves `lose`.
    static int Scaled(int lose, float percent);
};

}  // namespace em
