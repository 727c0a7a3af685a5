/*
 * Keeps an upgrade's level, and derives from it the value and price that the rest of the game
 * reads. Init takes the level from the preferences and Upgrade raises it; both then publish the
 * two derived numbers, so the published assets follow the level. Buy puts the payment in front of
 * Upgrade, which itself charges nothing. Init has to run before the published numbers can be
 * relied on.
 */
#include "economy/upgrade_data.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "economy/money_manager.h"
#include "platform/content/reflection.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/trace.h"

namespace em {

void UpgradeData::Reflect(TypeBuilder<UpgradeData>& t) {
    t.Field("baseValue", &UpgradeData::baseValue, {-1'000'000, 1'000'000})
        .Field("increaseValuePerLevel", &UpgradeData::increaseValuePerLevel,
               {-1'000'000, 1'000'000})
        .Field("baseMoneyCost", &UpgradeData::baseMoneyCost, {0, 1e9})
        .Field("increaseMoneyCostPerLevel", &UpgradeData::increaseMoneyCostPerLevel, {0, 1'000'000})
        .Field("upgrade_visualName", &UpgradeData::upgrade_visualName)
        .Field("upgrade_iconSprite", &UpgradeData::upgrade_iconSprite)
        .Field("upgrade_NAME_PLAYPREF", &UpgradeData::upgrade_NAME_PLAYPREF)
        .Field("upgradeValueFloatData", &UpgradeData::upgradeValueFloatData)
        .Field("upgradeMoneyCostFloatData", &UpgradeData::upgradeMoneyCostFloatData)
        .Field("upgradeLevel", &UpgradeData::upgradeLevel, {0, kMaxLevel})
        .Operation("Init", &UpgradeData::Init)
        .Operation("Buy", &UpgradeData::Buy)
        .Operation("Upgrade", &UpgradeData::Upgrade);
}

// Every branch assigns upgradeLevel, so a level set through the reflected field gives way to the
// stored one, or to 0.
void UpgradeData::Init() {
    const std::string key = LevelKey();
    if (!Prefs::HasKey(key)) {
        upgradeLevel = 0;
        Prefs::SetInt(key, 0);
    } else if (const auto stored = Prefs::Store().TryGetInt(key);
               stored && (*stored < 0 || *stored > kMaxLevel)) {
        // An edited save: brought inside the levels and stored so, warned about once.
        upgradeLevel = *stored < 0 ? 0 : kMaxLevel;
        Log::Warning(fmt::format("\"{}\" in the saved progress is {}, outside 0 to {}; upgrade "
                                 "'{}' plays at level {}",
                                 key, *stored, kMaxLevel, Name(), upgradeLevel),
                     this);
        Prefs::SetInt(key, upgradeLevel);
    } else if (stored) {
        upgradeLevel = *stored;
    } else {
        Log::Warning(fmt::format("\"{}\" in the saved progress is not a whole number; upgrade "
                                 "'{}' starts at level 0",
                                 key, Name()),
                     this);
        upgradeLevel = 0;
    }
    UpdateUpgradeValue();
    UpdateMoneyCostValue();
}

int UpgradeData::SpendablePrice() const {
    const float price = std::trunc(PriceAt(upgradeLevel));
    // Written as a negated test so that NaN, which fails every comparison, also enters this line
    // and comes out as INT_MAX.
    if (!(price >= 0.0f)) return price < 0.0f ? 0 : INT_MAX;  // NaN never becomes affordable
    // INT_MAX is not a float; 2^31 is the first float past it.
    if (price >= 2147483648.0f) return INT_MAX;
    // Only values from 0 to below 2^31 get here, so the conversion fits an int; outside that range
    // it would be undefined.
    return static_cast<int>(price);
}

void UpgradeData::Buy() {
    const int price = SpendablePrice();
    // The manager takes and stores the money and calls onMoneySpent before returning, so those
    // listeners still see the old level and price.
    if (!MoneyManager::Instance()->HasMoneyThenSpend(price)) return;
    Upgrade();
    if (Trace::Enabled())
        Trace::Write("upgrade_bought",
                     {{"upgrade", std::string(Name())}, {"level", upgradeLevel}, {"price", price}});
}

void UpgradeData::Upgrade() {
    // Clamping before adding keeps the result within 1..kMaxLevel: 0 gives 1, 9,999 gives 10,000,
    // and 10,000 stays there.
    upgradeLevel = std::clamp(upgradeLevel, 0, kMaxLevel - 1) + 1;
    UpdateUpgradeValue();
    UpdateMoneyCostValue();
    SaveLevelPrefs();
}

// Base 10 and step 2.5 at level 3 give 17.5, published as 17. Truncation goes toward zero, so
// -17.5 would give -17.
float UpgradeData::ValueAt(int level) const {
    const float step = increaseValuePerLevel * static_cast<float>(level);
    const float sum = baseValue + step;
    return std::trunc(sum);
}

// Base 100 and factor 25 at level 3: 25 × 3 = 75, 75 × 3 = 225, price 325. Each step is a separate
// float, and regrouping them could round large prices differently.
float UpgradeData::PriceAt(int level) const {
    const float l = static_cast<float>(level);
    const float once = increaseMoneyCostPerLevel * l;
    const float twice = once * l;
    const float sum = baseMoneyCost + twice;
    return std::trunc(sum);
}

void UpgradeData::UpdateUpgradeValue() {
    if (upgradeValueFloatData) upgradeValueFloatData->SetValue(ValueAt(upgradeLevel));
}

void UpgradeData::UpdateMoneyCostValue() {
    if (upgradeMoneyCostFloatData) upgradeMoneyCostFloatData->SetValue(PriceAt(upgradeLevel));
}

void UpgradeData::SaveLevelPrefs() {
    Prefs::SetInt(LevelKey(), upgradeLevel);
}

std::string UpgradeData::GetLevelTextDisplay() const {
    // Widened to 64 bits first, so adding 1 cannot overflow whatever the int holds.
    return "Lv." + std::to_string(int64_t{upgradeLevel} + 1);
}

}  // namespace em
