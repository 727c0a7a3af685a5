#pragma once
// The one entry point for changing the player's evolution units: applies the change, keeps the
// units at or above zero unless they may go negative, and sets off the feedback and the
// re-selection of the carried object.
//
//   {"type": "EvolutionUnitManager", "playerEvolutionUnitData": {"asset": "PlayerUnits"},
//    "canBeNegative": false, "onUnitsChanged": [{"target": {"ref": "/Player/Tag",
//    "component": "EvolutionUnitTag"}, "call": "PriceChangeAnimation"}]}

#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/color.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class EvolutionUnitManager : public Singleton<EvolutionUnitManager> {
  public:
    enum class evolutionUnitType { UNIT1 = 0 };
    /// The gate operations.
    enum class evolutionUnitAction { ADD = 0, REMOVE = 1, MULTIPLY = 2, DIVIDE = 3 };

    static void Reflect(TypeBuilder<EvolutionUnitManager>& t);

    /// The player's units; the same asset as Player::playerEvolutionUnitData. Editor-set.
    IntScriptableData* playerEvolutionUnitData = nullptr;
    /// When false the units never stay below 0.
    bool canBeNegative = false;
    /// Called with the amount of every change, after the calendar's tint (the units tag's
    /// PriceChangeAnimation is wired here: it tints by the change's sign).
    CallbackList<int> onUnitsChanged;
    /// The flash of CollectUnits.
    Color pickupColor{0.3f, 0.85f, 1.0f, 0.55f};

    /// A change during the run (gates, obstacles, failed mining gates): the raw sum is written
    /// first; below zero (when not allowed) the level is lost, then the units become 0; the
    /// screen flashes `effectColor`, the calendar tints, a light pulse, the object re-selected.
    void UpdateEvolutionUnit(int amount, const Color& effectColor);
    /// A change that pays money (the end-of-level shaft): clamped at 0 without a loss, positive
    /// tint, 5 money per unit spent, a medium pulse and a money pop-up. The caller re-selects
    /// the object.
    void UpdateEvolutionUnit(int amount);

    /// For callback lists: UpdateEvolutionUnit(amount).
    void AddUnits(int amount) { UpdateEvolutionUnit(amount); }
    /// For callback lists, a pick-up on the track (the crystals): the run's form,
    /// UpdateEvolutionUnit(amount, pickupColor). Units only: no money and no money pop-up.
    void CollectUnits(int amount) { UpdateEvolutionUnit(amount, pickupColor); }

  private:
    /// value + amount, saturated at the ends of the int range; false without an asset.
    bool Apply(int amount);
};

void RegisterEvolutionUnitTypes();

}  // namespace em
