#include "foundations/scriptable_event.h"

namespace em {

EventSink<BoxedValue> BaseScriptableEvent::OnRawInvoked() const {
    return EventSink<BoxedValue>(
        detail::BankTable<BoxedValue>::Instance().Get(KeyView(Name())).handlers);
}

EventSink<void> ScriptableEvent<void>::OnInvoked() const {
    return EventProvider<void>::Sink(KeyView(Name()));
}

void ScriptableEvent<void>::Invoke() {
    EventProvider<void>::Invoke(KeyView(Name()));
}

}  // namespace em
