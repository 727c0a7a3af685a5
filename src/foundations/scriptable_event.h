#pragma once
// Event assets: named broadcasts through the data bank. An event dispatches under its asset
// name, whatever UseNameAsKey says, so two event assets of one name are one event.
//
//   BaseScriptableEvent    OnRawInvoked (untyped handlers), Invoke()
//   ScriptableEvent<>      parameterless: OnInvoked, Invoke()        (the one the game uses)
//   ScriptableEvent<T>     with a value: OnInvoked (T handlers), Invoke(value); typed forms
//                          IntScriptableEvent ... QuaternionScriptableEvent

#include <string>

#include "foundations/data_bank.h"
#include "foundations/scriptable_data.h"

namespace em {

template <class T>
class TypeBuilder;

template <class T = void>
class IEvent;

/// Parameterless event side of a handle.
template <>
class IEvent<void> {
  public:
    virtual ~IEvent() = default;
    /// Raises the event.
    virtual void Invoke() = 0;
    virtual void SubscribeInvoked(const VoidHandler& handler) = 0;
    virtual void UnsubscribeInvoked(const VoidHandler& handler) = 0;
    /// Subscribes for as long as the returned connection is kept.
    virtual BankConnection ConnectInvoked(const VoidHandler& handler) = 0;
};

/// Event with a value of type T.
template <class T>
class IEvent {
  public:
    virtual ~IEvent() = default;
    /// Raises the event with `value`.
    virtual void Invoke(const T& value) = 0;
    virtual void SubscribeInvoked(const Handler<T>& handler) = 0;
    virtual void UnsubscribeInvoked(const Handler<T>& handler) = 0;
    /// Subscribes for as long as the returned connection is kept.
    virtual BankConnection ConnectInvoked(const Handler<T>& handler) = 0;
};

/// An event asset of the bank.
class BaseScriptableEvent : public ReferenceBase {
  public:
    static void Reflect(TypeBuilder<BaseScriptableEvent>& t);
    /// Untyped handlers under the asset's name (raised by typed events with the boxed value).
    EventSink<BoxedValue> OnRawInvoked() const;
    virtual void Invoke() = 0;
};

template <class T = void>
class ScriptableEvent;

/// The parameterless event asset.
template <>
class ScriptableEvent<void> : public BaseScriptableEvent, public IEvent<> {
  public:
    /// Parameterless handlers under the asset's name.
    EventSink<void> OnInvoked() const;
    /// EventProvider<>::Invoke(name).
    void Invoke() override;
    void SubscribeInvoked(const VoidHandler& handler) override { OnInvoked().Subscribe(handler); }
    void UnsubscribeInvoked(const VoidHandler& handler) override {
        OnInvoked().Unsubscribe(handler);
    }
    BankConnection ConnectInvoked(const VoidHandler& handler) override {
        return OnInvoked().Connect(handler);
    }
};

/// An event asset carrying a T. Invoke(value) calls the T handlers, then the untyped ones.
template <class T>
class ScriptableEvent : public ScriptableEvent<void>, public IEvent<T> {
  public:
    using ScriptableEvent<void>::Invoke;
    using ScriptableEvent<void>::SubscribeInvoked;
    using ScriptableEvent<void>::UnsubscribeInvoked;
    using ScriptableEvent<void>::ConnectInvoked;

    /// T handlers under the asset's name (hides the parameterless OnInvoked; reach that one as
    /// ScriptableEvent<>::OnInvoked()).
    EventSink<T> OnInvoked() const {
        return EventSink<T>(detail::BankTable<T>::Instance().Get(KeyView(Name())).handlers);
    }
    void Invoke(const T& value) override {
        EventProvider<T>::Invoke(KeyView(Name()), value);
        EventProvider<BoxedValue>::Invoke(KeyView(Name()), BoxedValue(value));
    }
    void SubscribeInvoked(const Handler<T>& handler) override { OnInvoked().Subscribe(handler); }
    void UnsubscribeInvoked(const Handler<T>& handler) override {
        OnInvoked().Unsubscribe(handler);
    }
    BankConnection ConnectInvoked(const Handler<T>& handler) override {
        return OnInvoked().Connect(handler);
    }
};

class IntScriptableEvent : public ScriptableEvent<int> {};
class FloatScriptableEvent : public ScriptableEvent<float> {};
class BoolScriptableEvent : public ScriptableEvent<bool> {};
class StringScriptableEvent : public ScriptableEvent<std::string> {};
class Vector2ScriptableEvent : public ScriptableEvent<glm::vec2> {};
class Vector3ScriptableEvent : public ScriptableEvent<glm::vec3> {};
class QuaternionScriptableEvent : public ScriptableEvent<glm::quat> {};

}  // namespace em
