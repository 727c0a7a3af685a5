/*
 * Passes bank value changes and named events on to callback lists. The untyped and event listeners
 * subscribe when enabled and hold the subscription through a connection, which disabling resets.
 * The typed Raise methods first send the whole value, then narrower callbacks drawn from it.
 */
#include "foundations/data_listeners.h"

#include "foundations/blackboard.h"
#include "foundations/callback_args.h"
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

// ---------------------------------------------------------------------------------------------
// Typed extras
// ---------------------------------------------------------------------------------------------

void BoolScriptableDataListener::Raise(const bool& value) {
    OnChanged.Invoke(value);
    if (value) {
        OnTrue.Invoke();
    } else {
        OnFalse.Invoke();
    }
}

// Components are not compared with their old values: a change from (1, 2) to (1, 5) still raises
// OnXChanged with 1.
void Vector2ScriptableDataListener::Raise(const glm::vec2& value) {
    OnChanged.Invoke(value);
    OnXChanged.Invoke(value.x);
    OnYChanged.Invoke(value.y);
}

void Vector3ScriptableDataListener::Raise(const glm::vec3& value) {
    OnChanged.Invoke(value);
    OnXChanged.Invoke(value.x);
    OnYChanged.Invoke(value.y);
    OnZChanged.Invoke(value.z);
}

// ---------------------------------------------------------------------------------------------
// Untyped listener
// ---------------------------------------------------------------------------------------------

void RawScriptableDataListener::OnEnable() {
    // Dropped before the null check, so enabling again with m_data cleared leaves no old
    // subscription behind.
    connection_.Reset();
    if (!m_data) return;
    connection_ = m_data->OnRawValueChange().Connect(
        Handler<BoxedValue>::Method<&RawScriptableDataListener::OnValue>(*this));
    // The connection already exists here, so a callback that writes the data during this first
    // raise notifies this listener again.
    BoxedValue value;
    if (raiseOnEnable && m_data->TryGetRawValue(value)) m_event.Invoke(value);
}

void RawScriptableDataListener::OnDisable() {
    // Changes made while disabled are not queued; with raiseOnEnable, the next enable delivers
    // just the current value.
    connection_.Reset();
}

// ---------------------------------------------------------------------------------------------
// Event listener
// ---------------------------------------------------------------------------------------------

void ScriptableEventListener::OnEnable() {
    // Unlike the data listener, nothing is raised on enabling, so earlier invocations are missed.
    connection_.Reset();
    if (m_event)
        connection_ = m_event->OnInvoked().Connect(
            VoidHandler::Method<&ScriptableEventListener::OnEvent>(*this));
}

void ScriptableEventListener::OnDisable() {
    connection_.Reset();
}

void RawScriptableDataListener::Reflect(TypeBuilder<RawScriptableDataListener>& t) {
    // The quoted names are separate from the C++ members, so renaming a member leaves them
    // unchanged.
    t.Field("m_data", &RawScriptableDataListener::m_data)
        .Field("raiseOnEnable", &RawScriptableDataListener::raiseOnEnable)
        .Field("m_event", &RawScriptableDataListener::m_event);
}

}  // namespace em
