#include "economy/money_manager.h"

#include "foundations/value_traits.h"

#include "platform/content/reflection.h"

#include <fmt/format.h>

#include <cmath>

#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace em {

int MoneyManager::StoredMoney() {
    return Prefs::Store().TryGetInt(kMoneyKey).value_or(0);
}

bool MoneyManager::CheckAsset(const char* operation) const {
    if (moneyData) return true;
    Log::Error(fmt::format("MoneyManager.{}: no moneyData is set; nothing done", operation), this);
    return false;
}

void MoneyManager::OnFirstFrame() {
    if (!CheckAsset("load")) return;
    // Said here only: the end screen reads the stored balance again.
    if (Prefs::HasKey(kMoneyKey) && !Prefs::Store().TryGetInt(kMoneyKey)) {
        Log::Warning(fmt::format(
            "\"{}\" in the saved progress is not a whole number; starting with no money",
            kMoneyKey));
    }
    const int stored = StoredMoney();
    moneyData->SetValue(stored);
    moneyData->SetVisualValue(static_cast<float>(stored));
}

void MoneyManager::AddMoney(int value, bool isBonus, bool updateUI) {
    if (!CheckAsset("AddMoney")) return;
    // Holds at the int limits: a full purse stays full instead of turning negative.
    moneyData->SetValue(SaturatingAdd(moneyData->Value(), value));
    Prefs::SetInt(kMoneyKey, moneyData->Value());
    onMoneyAdded.Invoke(static_cast<float>(value));
    if (!isBonus) onMoneyAddedWithoutBonus.Invoke(static_cast<float>(value));
    if (updateUI) moneyData->SetVisualValue(static_cast<float>(moneyData->Value()));
}

bool MoneyManager::HasMoney(float value) const {
    if (!CheckAsset("HasMoney")) return false;
    return static_cast<float>(moneyData->Value()) >= value;
}

bool MoneyManager::HasMoneyThenSpend(int value) {
    if (!CheckAsset("HasMoneyThenSpend")) return false;
    if (moneyData->Value() < value) return false;
    moneyData->SetValue(SaturatingSubtract(moneyData->Value(), value));
    Prefs::SetInt(kMoneyKey, moneyData->Value());
    moneyData->SetVisualValue(static_cast<float>(moneyData->Value()));
    onMoneySpent.Invoke(static_cast<float>(value));
    return true;
}

float MoneyManager::RoundToHundred(float value) {
    // nearbyint under the default rounding mode sends halves to the even neighbour.
    return std::nearbyint(value / 100.0f) * 100.0f;
}

std::string MoneyManager::ConvertToStringK(float value) {
    // The general format of the game's float texts: 7 significant digits, an upper-case
    // exponent from 1E+07 up and below 1E-05 (fmt ignores the C locale: the point is '.').
    return fmt::format("{:.7G}k", value / 1000.0f);
}

void MoneyManager::Reflect(TypeBuilder<MoneyManager>& t) {
    t.Field("levelsBank", &MoneyManager::levelsBank)
        .Field("moneyData", &MoneyManager::moneyData)
        .Field("onMoneyAddedWithoutBonus", &MoneyManager::onMoneyAddedWithoutBonus)
        .Field("onMoneyAdded", &MoneyManager::onMoneyAdded)
        .Field("onMoneySpent", &MoneyManager::onMoneySpent)
        .Field("automaticUpdate", &MoneyManager::automaticUpdate)
        .Operation("HasMoneyThenSpend", &MoneyManager::HasMoneyThenSpend);
}

}  // namespace em
