/*
 * Holds the displayed side of an owned amount and tells listeners when it is written, while the
 * real amount stays in the integer base class. It also remembers one principal label and rejects
 * content that would preset the stored amount.
 */
#include "economy/item_data.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"

#include "economy/item_ui_setter.h"

namespace em {

void ItemData::SetVisualValue(float value) {
    // Stored before the callbacks run, so a listener that reads VisualValue() gets the same figure
    // it was passed.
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

void ItemData::Validate(std::vector<std::string>& problems) const {
    IntScriptableData::Validate(problems);
    // Both checks add to the list instead of stopping at the first, so one validation pass reports
    // every offending field.
    if (_initialisation)
        problems.push_back(
            fmt::format("{} '{}': an item holds nothing until written; remove "
                        "\"_initialisation\"",
                        TypeOf(*this) ? TypeOf(*this)->name : "ItemData", Name()));
    if (!_preprocessors.empty())
        problems.push_back(
            fmt::format("{} '{}': an item holds nothing until written; remove "
                        "\"_preprocessors\"",
                        TypeOf(*this) ? TypeOf(*this)->name : "ItemData", Name()));
}

}  // namespace em
