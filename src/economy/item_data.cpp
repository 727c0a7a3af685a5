#include "economy/item_data.h"

#include "platform/content/reflection.h"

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

void ItemData::Reflect(TypeBuilder<ItemData>& t) {
    t.Base<IntScriptableData>()
        .Field("visualValue", &ItemData::visualValue)
        .Field("icon", &ItemData::icon)
        .Field("onVisualValueChanged", &ItemData::onVisualValueChanged)
        .Operation("SetVisualValue", &ItemData::SetVisualValue)
        .Operation("SetPrincipalSetter", &ItemData::SetPrincipalSetter);
}

void MoneyData::Reflect(TypeBuilder<MoneyData>& t) {
    t.Base<ItemData>();
}

}  // namespace em
