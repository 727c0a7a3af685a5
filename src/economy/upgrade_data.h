#pragma once
// One upgrade the player buys with money between levels. Its level survives restarts under
// stem + "_LEVEL"; the level gives a value (linear) and a price (quadratic), both published as
// whole numbers on float data-bank values that the game and the labels read.
//
//   {"type": "UpgradeData", "baseValue": 10, "increaseValuePerLevel": 2.5,
//    "baseMoneyCost": 100, "increaseMoneyCostPerLevel": 25, "upgrade_visualName": "Start year",
//    "upgrade_iconSprite": "icon_year", "upgrade_NAME_PLAYPREF": "StartUnits",
//    "upgradeValueFloatData": {"asset": "StartUnitsValue"},
//    "upgradeMoneyCostFloatData": {"asset": "StartUnitsPrice"}}

#include <string>

#include "foundations/typed_data.h"
#include "platform/content/data_asset.h"

namespace em {

template <class T>
class TypeBuilder;

class UpgradeData : public DataAsset {
  public:
    static void Reflect(TypeBuilder<UpgradeData>& t);

    /// The value at level 0, and what each level adds.
    float baseValue = 0.0f;
    float increaseValuePerLevel = 0.0f;
    /// The price at level 0, and the factor of the squared level.
    float baseMoneyCost = 0.0f;
    float increaseMoneyCostPerLevel = 0.0f;
    /// Title and icon sprite shown on the button.
    std::string upgrade_visualName;
    std::string upgrade_iconSprite;
    /// Stem of the preference key; the level is stored under stem + "_LEVEL".
    std::string upgrade_NAME_PLAYPREF;
    /// Receives the value; editor-set (may be null: nothing is published).
    FloatScriptableData* upgradeValueFloatData = nullptr;
    /// Receives the price; editor-set (may be null: nothing is published).
    FloatScriptableData* upgradeMoneyCostFloatData = nullptr;
    /// The highest level an upgrade reaches. Prices grow with the square of the level, so
    /// with the shipped prices no purse reaches it (level 7,300 already costs more than an int
    /// holds); it keeps an edited save's level from taking values and prices past any limit.
    static constexpr int kMaxLevel = 10'000;

    /// The current level, 0..kMaxLevel; 0 for a new player. Only grows.
    int upgradeLevel = 0;

    /// Loads the level (a missing key starts at 0 and is written at once; a stored value that
    /// is not a whole number is warned about, used as 0 and left as it is until the next buy;
    /// a whole number outside 0..kMaxLevel is warned about and replaced by the nearer end, in
    /// the store too), then publishes value and price.
    void Init();
    /// Spends the price when the balance covers it, then Upgrade(); nothing otherwise.
    void Buy();
    /// Level + 1 (none past kMaxLevel), value, price, stored level, in that order.
    void Upgrade();
    /// trunc(baseValue + increaseValuePerLevel × level), single precision.
    void UpdateUpgradeValue();
    /// trunc(baseMoneyCost + (increaseMoneyCostPerLevel × level) × level), single precision.
    void UpdateMoneyCostValue();
    /// Writes the level under LevelKey().
    void SaveLevelPrefs();
    /// "Lv." and level + 1: level 0 reads "Lv.1".
    std::string GetLevelTextDisplay() const;

    /// stem + "_LEVEL".
    std::string LevelKey() const { return upgrade_NAME_PLAYPREF + "_LEVEL"; }
    /// The value and price formulas at `level`.
    float ValueAt(int level) const;
    float PriceAt(int level) const;
    /// The current price as money to spend: truncated, and clamped to 0..INT_MAX (a price
    /// beyond an int stays unaffordable; a negative one costs nothing rather than paying).
    int SpendablePrice() const;
};

}  // namespace em
