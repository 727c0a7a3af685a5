#pragma once
// The money's keeper: loads the stored balance at its first frame, adds, checks and spends,
// and stores the balance under "MoneyData_Value" after every change it makes. In-level money
// (GameController::AddMoney) raises the asset without storing; the next AddMoney or spend here
// stores it.
//
//   {"type": "MoneyManager", "moneyData": {"asset": "Money"}}

#include <string>

#include "economy/item_data.h"
#include "platform/content/callback_list.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class MoneyManager : public Singleton<MoneyManager> {
  public:
    static void Reflect(TypeBuilder<MoneyManager>& t);
    /// The preference key of the stored balance (an int).
    static constexpr const char* kMoneyKey = "MoneyData_Value";

    /// The level catalogue; editor-set and read by nothing. Held as a plain asset link so
    /// that scenes which set it still load, without money depending on the level flow.
    DataAsset* levelsBank = nullptr;
    /// The money asset; editor-set. Without one every operation logs and does nothing.
    MoneyData* moneyData = nullptr;
    /// Called with the amount of every AddMoney that is not a bonus.
    CallbackList<float> onMoneyAddedWithoutBonus;
    /// Called with the amount of every AddMoney.
    CallbackList<float> onMoneyAdded;
    /// Called with the amount of every successful spend.
    CallbackList<float> onMoneySpent;
    /// Editor-set; read by nothing.
    bool automaticUpdate = false;

    /// Loads the stored balance into Value, then VisualValue. A missing key, or one that does
    /// not hold a whole number (warned), loads as 0.
    void OnFirstFrame() override;

    /// Value += value (may be negative; holds at the int limits), stored, then onMoneyAdded,
    /// onMoneyAddedWithoutBonus unless `isBonus`, and VisualValue = Value when `updateUI`.
    void AddMoney(int value, bool isBonus = false, bool updateUI = true);
    /// Whether the balance is at least `value`.
    bool HasMoney(float value) const;
    /// Spends `value` when the balance covers it: stored, VisualValue = Value, onMoneySpent;
    /// false and nothing changed otherwise.
    bool HasMoneyThenSpend(int value);

    /// value rounded to the nearest hundred, halves to the even hundred (150 -> 200, 250 -> 200).
    static float RoundToHundred(float value);
    /// value / 1000 with up to 7 significant digits and a decimal point, then "k": 1500 -> "1.5k".
    static std::string ConvertToStringK(float value);

    /// The stored balance: 0 when absent or not a whole number (warned once, when the balance
    /// is loaded at the first frame).
    static int StoredMoney();

  private:
    bool CheckAsset(const char* operation) const;
};

}  // namespace em
