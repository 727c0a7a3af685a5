#include "economy/item_data.h"

#include "economy/item_ui_setter.h"

namespace em {

void ItemData::SetVisualValue(float value) {
    visualValue = value;
    onVisualValueChanged.Invoke(value);
}

ItemUISetter* ItemData::GetItemUISetter() const {
    return itemUISetter.Get();
}

void ItemData::SetPrincipalSetter(ItemUISetter* setter) {
    itemUISetter = setter;
}

}  // namespace em
