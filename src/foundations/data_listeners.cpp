#include "foundations/data_listeners.h"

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
    OnDisable();
    if (!m_data) return;
    subscribed_ = m_data->OnRawValueChange();
    subscribed_.Subscribe(Handler<BoxedValue>::Method<&RawScriptableDataListener::OnValue>(*this));
    BoxedValue value;
    if (raiseOnEnable && m_data->TryGetRawValue(value)) m_event.Invoke(value);
}

void RawScriptableDataListener::OnDisable() {
    subscribed_.Unsubscribe(
        Handler<BoxedValue>::Method<&RawScriptableDataListener::OnValue>(*this));
    subscribed_ = {};
}

void RawScriptableDataListener::OnDestroy() {
    OnDisable();
}

// ---------------------------------------------------------------------------------------------
// Event listener
// ---------------------------------------------------------------------------------------------

void ScriptableEventListener::OnEnable() {
    OnDisable();
    if (!m_event) return;
    subscribed_ = m_event->OnInvoked();
    subscribed_.Subscribe(VoidHandler::Method<&ScriptableEventListener::OnEvent>(*this));
}

void ScriptableEventListener::OnDisable() {
    subscribed_.Unsubscribe(VoidHandler::Method<&ScriptableEventListener::OnEvent>(*this));
    subscribed_ = {};
}

void ScriptableEventListener::OnDestroy() {
    OnDisable();
}

}  // namespace em
