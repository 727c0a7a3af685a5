/*
 * Ties data assets to the data bank: UseNameAsKey picks the key, the key picks a slot in the
 * BoxedValue table, and the raw event and the raw read both work on that slot, which the typed
 * side fills through its mirror.
 */
#include "foundations/scriptable_data.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
#include "foundations/data_listeners.h"
#include "foundations/foundations_demo.h"
#include "foundations/polymorphic_codec.h"
#include "foundations/state_listeners.h"
#include "foundations/state_machine.h"
#include "foundations/state_machine_manager.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/content.h"

#include "platform/content/reflection.h"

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
    // The lookup runs on first use and after UseNameAsKey flips; between those the kept pointer is
    // reused, so a slot must stay at one address.
    if (!rawSlot_ || rawSlotByName_ != UseNameAsKey) {
        rawSlot_ = &detail::BankTable<BoxedValue>::Instance().Get(Key());
        rawSlotByName_ = UseNameAsKey;
    }
    return *rawSlot_;
}

void ReferenceBase::Reflect(TypeBuilder<ReferenceBase>& t) {
    t.Field("UseNameAsKey", &ReferenceBase::UseNameAsKey);
}

}  // namespace em
