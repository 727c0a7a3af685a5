#pragma once
// The data bank's process-wide registries. For every value type T there is one of each, made
// empty on first use and never destroyed; an int and a float under the same key are two slots.
//
//   DataProvider<T>     stored values by key; SetValue notifies only on a real change
//   EventProvider<T>    change handlers by key (sets: each handler once, in the order added)
//   Preprocessors<T>    ordered preprocessor lists by key, applied by SetValue
//   EventProvider<>     parameterless handlers by key (named events)
//   DataProvider<BoxedValue> / EventProvider<BoxedValue>: the untyped mirror of every value
//
// Writing, DataProvider<T>::SetValue(key, v):
//   1. v passes through the key's preprocessors in list order;
//   2. when the key holds a value: references (handles) that are both empty stop here, one
//      empty and one not go on; otherwise an equal value stops here (nothing stored, nobody
//      notified);
//   3. v is stored; 4. the key's handlers are called with v.
// So the first write to a key always notifies, and no handler runs before v is readable.
// Everything runs on the main thread. Handlers may write, invoke, subscribe and unsubscribe
// (see HandlerSet for what a dispatch sees); an exception from a handler or a preprocessor
// leaves the write (the value is already stored).
//
// A slot is never removed, so a handle may keep a pointer to its slot (detail::BankSlot) and
// skip the key lookup on every write.

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundations/boxed_value.h"
#include "foundations/data_key.h"
#include "foundations/data_preprocessor.h"
#include "foundations/handler.h"

namespace em {

namespace test {
struct BankAccessForTests;  // tests/common/fresh_registries.h; nothing in the game has it
}

/// Reading a key that holds no value where a value is required (DataProvider<T>::GetValue,
/// an accessor's Value): a programming error, since callers that may meet an empty key use
/// TryGetValue.
class KeyNotFoundError : public std::out_of_range {
  public:
    KeyNotFoundError(const DataKey& key, std::string_view valueType);
    /// The key that held nothing.
    const DataKey& Key() const { return key_; }

  private:
    DataKey key_;
};

namespace detail {

/// One key of one value type: its value, its handlers and its preprocessors.
template <class T>
struct BankSlot {
    bool hasValue = false;
    T value{};
    HandlerSet<const T&> handlers;
    bool hasPreprocessorList = false;  // true once a list was made, even if it is empty now
    std::vector<std::shared_ptr<DataPreprocessor<T>>> preprocessors;
};

/// What every table of the bank has: it joins the list of tables when it is made, so that a
/// test can empty the whole bank and put it back afterwards (only the test helper can).
class BankTableBase {
  public:
    BankTableBase(const BankTableBase&) = delete;
    BankTableBase& operator=(const BankTableBase&) = delete;

  protected:
    BankTableBase();
    ~BankTableBase() = default;  // tables live for the process

  private:
    friend struct test::BankAccessForTests;
    /// A copy of every slot (values, handlers, preprocessors).
    virtual std::shared_ptr<const void> SaveForTests() const = 0;
    /// Puts the slots back as `saved` had them; slots made since, and every slot when `saved`
    /// is null, are emptied. The slots themselves stay, so pointers to them stay valid.
    virtual void RestoreForTests(const void* saved) = 0;
    static std::vector<BankTableBase*>& All();
};

/// Slots of one value type. Nodes of an unordered_map stay put, so slot pointers stay valid.
template <class T>
class BankTable final : public BankTableBase {
  public:
    static BankTable& Instance() {
        static BankTable* table = new BankTable();  // lives for the process, as the bank does
        return *table;
    }
    BankSlot<T>* Find(KeyView key) {
        auto it = slots_.find(key);
        return it != slots_.end() ? &it->second : nullptr;
    }
    BankSlot<T>& Get(KeyView key) {
        if (BankSlot<T>* slot = Find(key)) return *slot;
        return slots_.try_emplace(DataKey(key)).first->second;
    }

  private:
    using Slots = std::unordered_map<DataKey, BankSlot<T>, KeyHash, KeyEqual>;
    BankTable() = default;
    std::shared_ptr<const void> SaveForTests() const override {
        return std::make_shared<const Slots>(slots_);
    }
    void RestoreForTests(const void* saved) override {
        const Slots* from = static_cast<const Slots*>(saved);
        for (auto& [key, slot] : slots_) {
            auto it = from ? from->find(key) : typename Slots::const_iterator();
            slot = from && it != from->end() ? it->second : BankSlot<T>{};
        }
    }

    Slots slots_;
};

/// Named parameterless events.
class VoidEventTable final : public BankTableBase {
  public:
    static VoidEventTable& Instance();
    HandlerSet<>* Find(KeyView key);
    HandlerSet<>& Get(KeyView key);
    /// Empties every handler set (the sets themselves stay, so sinks stay valid).
    void ClearAll();

  private:
    using Sets = std::unordered_map<DataKey, HandlerSet<>, KeyHash, KeyEqual>;
    VoidEventTable() = default;
    std::shared_ptr<const void> SaveForTests() const override;
    void RestoreForTests(const void* saved) override;
    Sets sets_;
};

std::string ValueTypeName(std::type_index type);

/// Step 1 and 2 and 3 and 4 of SetValue on a known slot.
template <class T>
void SetSlotValue(BankSlot<T>& slot, T newValue) {
    if (slot.hasPreprocessorList) {
        // By index: a preprocessor may (oddly) change the list it belongs to.
        for (size_t i = 0; i < slot.preprocessors.size(); ++i) {
            const std::shared_ptr<DataPreprocessor<T>> p = slot.preprocessors[i];
            if (p) newValue = p->OnValueChange(std::move(newValue));
        }
    }
    if (slot.hasValue) {
        if constexpr (ValueTraits<T>::kNullable) {
            const bool storedEmpty = ValueTraits<T>::IsEmpty(slot.value);
            const bool newEmpty = ValueTraits<T>::IsEmpty(newValue);
            if (storedEmpty && newEmpty) return;
            if (storedEmpty == newEmpty && ValueTraits<T>::Equal(slot.value, newValue)) return;
        } else {
            if (ValueTraits<T>::Equal(slot.value, newValue)) return;
        }
    }
    slot.value = newValue;
    slot.hasValue = true;
    // The handlers get our copy, not the slot: a handler writing this key again must not
    // change what the rest of this dispatch sees.
    slot.handlers.Invoke(newValue);
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Subscribing
// ---------------------------------------------------------------------------------------------

namespace detail {
template <class T>
struct SinkTypes {
    using Set = HandlerSet<const T&>;
    using Entry = Handler<T>;
};
template <>
struct SinkTypes<void> {
    using Set = HandlerSet<>;
    using Entry = VoidHandler;
};
}  // namespace detail

/// The subscribe side of one key's change event (or, for void, of one named event). Cheap to
/// copy; stays valid for the process, since slots are never removed. A default sink is inert.
template <class T = void>
class EventSink {
  public:
    using Entry = typename detail::SinkTypes<T>::Entry;
    using Set = typename detail::SinkTypes<T>::Set;

    EventSink() = default;
    explicit EventSink(Set& set) : set_(&set) {}

    /// Adds `handler` unless it is subscribed already.
    void Subscribe(const Entry& handler) const {
        if (set_) set_->Add(handler);
    }
    /// Removes `handler` if it is subscribed.
    void Unsubscribe(const Entry& handler) const {
        if (set_) set_->Remove(handler);
    }
    /// Adds `handler` for as long as the returned connection is kept (see BankConnection);
    /// a default sink gives an empty connection.
    BankConnection Connect(const Entry& handler) const {
        return set_ ? set_->Connect(handler) : BankConnection();
    }
    bool IsSubscribed(const Entry& handler) const { return set_ && set_->Contains(handler); }
    /// Room for `more` handlers besides those subscribed now (HandlerSet::Reserve).
    void Reserve(size_t more) const {
        if (set_) set_->Reserve(more);
    }
    /// Number of handlers subscribed under this key.
    size_t HandlerCount() const { return set_ ? set_->Size() : 0; }
    explicit operator bool() const { return set_ != nullptr; }
    bool operator==(const EventSink& other) const = default;

  private:
    Set* set_ = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Registries
// ---------------------------------------------------------------------------------------------

/// Stored values of type T by key.
template <class T>
class DataProvider {
  public:
    /// The value under `key`; throws KeyNotFoundError when the key holds none.
    static T GetValue(KeyView key) {
        detail::BankSlot<T>* slot = Table().Find(key);
        if (!slot || !slot->hasValue)
            throw KeyNotFoundError(DataKey(key), detail::ValueTypeName(typeid(T)));
        return slot->value;
    }
    /// True and the value when `key` holds one; false (out untouched) otherwise.
    static bool TryGetValue(KeyView key, T& out) {
        detail::BankSlot<T>* slot = Table().Find(key);
        if (!slot || !slot->hasValue) return false;
        out = slot->value;
        return true;
    }
    /// Preprocesses, stores and notifies as described at the top of this file.
    static void SetValue(KeyView key, T newValue) {
        detail::SetSlotValue(Table().Get(key), std::move(newValue));
    }
    /// Both forward to EventProvider<T>::RegisterEvent.
    static void RegisterOnValueChange(KeyView key, const Handler<T>& action) {
        Table().Get(key).handlers.Add(action);
    }
    static void RegisterOnValueChange_NoDebug(KeyView key, const Handler<T>& action) {
        RegisterOnValueChange(key, action);
    }
    static void UnregisterOnValueChange(KeyView key, const Handler<T>& action) {
        if (detail::BankSlot<T>* slot = Table().Find(key)) slot->handlers.Remove(action);
    }
    /// True when `key` holds a value and exactly one of it and `newValue` is an empty
    /// reference (always false for plain values).
    static bool IsNullAssignment(KeyView key, const T& newValue) {
        if constexpr (ValueTraits<T>::kNullable) {
            detail::BankSlot<T>* slot = Table().Find(key);
            if (!slot || !slot->hasValue) return false;
            return ValueTraits<T>::IsEmpty(slot->value) != ValueTraits<T>::IsEmpty(newValue);
        } else {
            (void)key;
            (void)newValue;
            return false;
        }
    }

  private:
    static detail::BankTable<T>& Table() { return detail::BankTable<T>::Instance(); }
};

/// Change handlers taking a T, by key; Invoke raises them without storing anything.
template <class T = void>
class EventProvider {
  public:
    /// Adds `action` to the key's set unless it is there.
    static void RegisterEvent(KeyView name, const Handler<T>& action) {
        detail::BankTable<T>::Instance().Get(name).handlers.Add(action);
    }
    /// The same as RegisterEvent.
    static void RegisterEvent_NoDebug(KeyView name, const Handler<T>& action) {
        RegisterEvent(name, action);
    }
    /// Removes `action` if the key's set holds it.
    static void UnregisterEvent(KeyView name, const Handler<T>& action) {
        if (auto* slot = detail::BankTable<T>::Instance().Find(name)) slot->handlers.Remove(action);
    }
    /// Adds `action` to the key's set for as long as the returned connection is kept.
    static BankConnection Connect(KeyView name, const Handler<T>& action) {
        return detail::BankTable<T>::Instance().Get(name).handlers.Connect(action);
    }
    /// Calls the key's handlers (a copy of the set, see HandlerSet) with `value`.
    static void Invoke(KeyView name, const T& value) {
        if (auto* slot = detail::BankTable<T>::Instance().Find(name)) slot->handlers.Invoke(value);
    }
    /// The subscribe side of the key (made on first use).
    static EventSink<T> Sink(KeyView name) {
        return EventSink<T>(detail::BankTable<T>::Instance().Get(name).handlers);
    }
};

/// Parameterless handlers by key: the named events of ScriptableEvent.
template <>
class EventProvider<void> {
  public:
    static void RegisterEvent(KeyView name, const VoidHandler& action);
    static void RegisterEvent_NoDebug(KeyView name, const VoidHandler& action);
    static void UnregisterEvent(KeyView name, const VoidHandler& action);
    /// Adds `action` to the key's set for as long as the returned connection is kept.
    static BankConnection Connect(KeyView name, const VoidHandler& action);
    /// Calls the key's handlers (a copy of the set, see HandlerSet).
    static void Invoke(KeyView name);
    static EventSink<void> Sink(KeyView name);
    /// Forgets every handler; run once at start-up, before anything subscribes.
    static void Initialise();
};

/// Preprocessor lists by key.
template <class T>
class Preprocessors {
  public:
    using Pointer = std::shared_ptr<DataPreprocessor<T>>;

    /// Appends `preprocessor` to the key's list (made if missing); an empty pointer is ignored.
    /// No duplicate check: LoadPreprocessors removes before it adds.
    static void AddPreprocessor(KeyView key, const Pointer& preprocessor) {
        if (!preprocessor) return;
        detail::BankSlot<T>& slot = detail::BankTable<T>::Instance().Get(key);
        slot.hasPreprocessorList = true;
        slot.preprocessors.push_back(preprocessor);
    }
    /// Removes one occurrence of `preprocessor` when the key has a list.
    static void RemovePreprocessor(KeyView key, const Pointer& preprocessor) {
        detail::BankSlot<T>* slot = detail::BankTable<T>::Instance().Find(key);
        if (!slot || !slot->hasPreprocessorList) return;
        for (auto it = slot->preprocessors.begin(); it != slot->preprocessors.end(); ++it) {
            if (*it == preprocessor) {
                slot->preprocessors.erase(it);
                return;
            }
        }
    }
    /// True as soon as a list exists for the key, even an empty one.
    static bool HasPreprocessor(KeyView key) {
        detail::BankSlot<T>* slot = detail::BankTable<T>::Instance().Find(key);
        return slot && slot->hasPreprocessorList;
    }
    /// The key's list (a copy); empty when it has none.
    static std::vector<Pointer> GetPreprocessors(KeyView key) {
        detail::BankSlot<T>* slot = detail::BankTable<T>::Instance().Find(key);
        return slot ? slot->preprocessors : std::vector<Pointer>{};
    }
};

}  // namespace em
