/*
 * Routes event assets to the data bank by name, looked up again on each call with no cached slot,
 * so subscribing and raising meet on the name the asset has at that moment.
 */
#include "foundations/scriptable_event.h"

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

EventSink<BoxedValue> BaseScriptableEvent::OnRawInvoked() const {
    return EventSink<BoxedValue>(
        detail::BankTable<BoxedValue>::Instance().Get(KeyView(Name())).handlers);
}

EventSink<void> ScriptableEvent<void>::OnInvoked() const {
    return EventProvider<void>::Sink(KeyView(Name()));
}

// Raises the void provider only: a typed event inherits this overload, but its T and untyped
// handlers are reached through Invoke(value).
void ScriptableEvent<void>::Invoke() {
    EventProvider<void>::Invoke(KeyView(Name()));
}

void BaseScriptableEvent::Reflect(TypeBuilder<BaseScriptableEvent>& t) {
    t.Base<ReferenceBase>();
}

}  // namespace em
