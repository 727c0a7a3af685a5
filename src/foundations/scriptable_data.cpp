#include "foundations/scriptable_data.h"

namespace em {

DataKey ReferenceBase::Key() const {
    return UseNameAsKey ? DataKey(Name()) : DataKey::Identity(*this);
}

EventSink<BoxedValue> ScriptableData<void>::OnRawValueChange() const {
    return EventSink<BoxedValue>(RawSlot().handlers);
}

bool ScriptableData<void>::TryGetRawValue(BoxedValue& out) const {
    const detail::BankSlot<BoxedValue>& slot = RawSlot();
    if (!slot.hasValue) return false;
    out = slot.value;
    return true;
}

detail::BankSlot<BoxedValue>& ScriptableData<void>::RawSlot() const {
    if (!rawSlot_ || rawSlotByName_ != UseNameAsKey) {
        rawSlot_ = &detail::BankTable<BoxedValue>::Instance().Get(Key());
        rawSlotByName_ = UseNameAsKey;
    }
    return *rawSlot_;
}

}  // namespace em
