#pragma once
// Items the player owns (money is the one the game has): the real amount is the data-bank
// integer, and a displayed amount, VisualValue, may lag behind it while rewards are still
// flying to their counter on screen.
//
//   {"type": "MoneyData", "icon": "money_icon"}

#include <string>

#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;

class ItemUISetter;

/// An owned amount. Value (the bank's int) is the authority; VisualValue is what labels show.
class ItemData : public IntScriptableData {
  public:
    static void Reflect(TypeBuilder<ItemData>& t);
    /// The displayed amount, in the item's own units; 0 until something writes it.
    float visualValue = 0.0f;
    /// Sprite name of the item's picture for UI; editor-set, may be empty.
    std::string icon;
    /// Called with the new displayed amount on every write of VisualValue, even an unchanged
    /// one (labels re-punch on purpose when a reward of 0 lands).
    CallbackList<float> onVisualValueChanged;

    /// The displayed amount.
    float VisualValue() const { return visualValue; }
    /// Stores the displayed amount, then notifies onVisualValueChanged with it.
    void SetVisualValue(float value);
    /// The principal label, or null.
    ItemUISetter* GetItemUISetter() const;
    /// Makes `setter` the principal label (the coin flight aims at its icon); null clears it.
    void SetPrincipalSetter(ItemUISetter* setter);

    /// An item holds nothing until written: an initial value or preprocessors would reset or
    /// rewrite the stored amount on every enable, so content that gives them is refused.
    void Validate(std::vector<std::string>& problems) const override;

  private:
    /// The principal on-screen label of this item (checked: reads as none once destroyed).
    Ref<ItemUISetter> itemUISetter;
};

/// The player's money; stored under "MoneyData_Value" by MoneyManager.
class MoneyData : public ItemData {
  public:
    static void Reflect(TypeBuilder<MoneyData>& t);
};

}  // namespace em
