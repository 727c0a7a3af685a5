#pragma once
// Scene components that bind editor-wired callback lists to the data bank. Each subscribes
// when it starts running and unsubscribes when it stops (disabled, deactivated, destroyed):
// it holds the subscription as a BankConnection, so it cannot leave a handler behind.
//
//   IntScriptableDataListener ... TransformScriptableDataListener
//       m_data, raiseOnEnable, raiseOnSet; OnChanged(value) (bool: then OnTrue / OnFalse;
//       vectors: then OnXChanged, OnYChanged, OnZChanged)
//   RawScriptableDataListener   m_data (any data asset), raiseOnEnable; m_event(untyped value)
//   ScriptableEventListener     m_event; OnInvoked()
//   IntScriptableEventListener ... QuaternionScriptableEventListener: m_event; OnInvoked(value)
//
// Vector, quaternion and untyped values reach content-wired calls as their text form
// (callback_args.h).

#include <string>

#include "foundations/callback_args.h"
#include "foundations/scriptable_event.h"
#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// Value listeners
// ---------------------------------------------------------------------------------------------

/// Calls OnChanged with each new value of `m_data`.
template <class T, class TData>
class ScriptableDataListener : public Component {
  public:
    /// Authored: the asset to follow; may be null (then nothing happens).
    TData* m_data = nullptr;
    /// Authored: on enable, raise once with the stored value, if the key holds one.
    bool raiseOnEnable = false;
    /// Authored: on SetData, raise once with the new asset's stored value, if it holds one.
    bool raiseOnSet = false;
    /// Called with every new value.
    CallbackList<T> OnChanged;

    /// Follows `data` instead; null is ignored. While running, the subscription moves at once.
    void SetData(TData* data) {
        if (!data) return;
        m_data = data;
        if (IsRunning()) Subscribe();
        T value{};
        if (raiseOnSet && data->TryGetValue(value)) Raise(value);
    }

    void OnEnable() override {
        Subscribe();
        T value{};
        if (raiseOnEnable && m_data && m_data->TryGetValue(value)) Raise(value);
    }
    void OnDisable() override { connection_.Reset(); }

  protected:
    /// OnChanged, then what the typed form adds.
    virtual void Raise(const T& value) { OnChanged.Invoke(value); }

  private:
    void OnValue(const T& value) { Raise(value); }
    Handler<T> Self() {
        return Handler<T>::template Method<&ScriptableDataListener::OnValue>(*this);
    }
    void Subscribe() {
        connection_.Reset();
        // The connection leaves through the key's set, never through the asset itself.
        if (m_data) connection_ = m_data->OnValueChange().Connect(Self());
    }

    BankConnection connection_;
};

class IntScriptableDataListener : public ScriptableDataListener<int, IntScriptableData> {};
class FloatScriptableDataListener : public ScriptableDataListener<float, FloatScriptableData> {};
class StringScriptableDataListener
    : public ScriptableDataListener<std::string, StringScriptableData> {};
class QuaternionScriptableDataListener
    : public ScriptableDataListener<glm::quat, QuaternionScriptableData> {};
class TransformScriptableDataListener
    : public ScriptableDataListener<Ref<Transform>, TransformScriptableData> {};

class BoolScriptableDataListener : public ScriptableDataListener<bool, BoolScriptableData> {
  public:
    /// After OnChanged, when the value is true / false.
    CallbackList<> OnTrue;
    CallbackList<> OnFalse;

  protected:
    void Raise(const bool& value) override;
};

class Vector2ScriptableDataListener
    : public ScriptableDataListener<glm::vec2, Vector2ScriptableData> {
  public:
    /// After OnChanged, with the components.
    CallbackList<float> OnXChanged;
    CallbackList<float> OnYChanged;

  protected:
    void Raise(const glm::vec2& value) override;
};

class Vector3ScriptableDataListener
    : public ScriptableDataListener<glm::vec3, Vector3ScriptableData> {
  public:
    /// After OnChanged, with the components.
    CallbackList<float> OnXChanged;
    CallbackList<float> OnYChanged;
    CallbackList<float> OnZChanged;

  protected:
    void Raise(const glm::vec3& value) override;
};

/// Calls m_event with every new value of any data asset, untyped.
class RawScriptableDataListener : public Component {
  public:
    static void Reflect(TypeBuilder<RawScriptableDataListener>& t);
    /// Authored: the asset to follow; may be null.
    ScriptableData<>* m_data = nullptr;
    /// Authored: on enable, raise once with the mirrored value, if there is one.
    bool raiseOnEnable = false;
    /// Called with every new value (content-wired calls get its text form).
    CallbackList<BoxedValue> m_event;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnValue(const BoxedValue& value) { m_event.Invoke(value); }
    BankConnection connection_;
};

// ---------------------------------------------------------------------------------------------
// Event listeners
// ---------------------------------------------------------------------------------------------

/// Calls OnInvoked each time `m_event` is raised.
class ScriptableEventListener : public Component {
  public:
    /// Authored: the event to follow; may be null.
    ScriptableEvent<>* m_event = nullptr;
    CallbackList<> OnInvoked;

    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnEvent() { OnInvoked.Invoke(); }
    BankConnection connection_;
};

/// Calls OnInvoked with the value each time the typed event `m_event` is raised.
template <class T, class TEvent>
class ScriptableEventListenerBase : public Component {
  public:
    /// Authored: the event to follow; may be null.
    TEvent* m_event = nullptr;
    CallbackList<T> OnInvoked;

    void OnEnable() override {
        connection_.Reset();
        if (m_event) connection_ = m_event->OnInvoked().Connect(Self());
    }
    void OnDisable() override { connection_.Reset(); }

  private:
    void OnEvent(const T& value) { OnInvoked.Invoke(value); }
    Handler<T> Self() {
        return Handler<T>::template Method<&ScriptableEventListenerBase::OnEvent>(*this);
    }
    BankConnection connection_;
};

class IntScriptableEventListener : public ScriptableEventListenerBase<int, IntScriptableEvent> {};
class FloatScriptableEventListener
    : public ScriptableEventListenerBase<float, FloatScriptableEvent> {};
class BoolScriptableEventListener : public ScriptableEventListenerBase<bool, BoolScriptableEvent> {
};
class StringScriptableEventListener
    : public ScriptableEventListenerBase<std::string, StringScriptableEvent> {};
class Vector2ScriptableEventListener
    : public ScriptableEventListenerBase<glm::vec2, Vector2ScriptableEvent> {};
class Vector3ScriptableEventListener
    : public ScriptableEventListenerBase<glm::vec3, Vector3ScriptableEvent> {};
class QuaternionScriptableEventListener
    : public ScriptableEventListenerBase<glm::quat, QuaternionScriptableEvent> {};

}  // namespace em
