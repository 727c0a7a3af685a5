#pragma once
// Accessors: a key string held inside a component, reaching the bank's value under that key
// without any asset. In content an accessor is its key: "score": "Score" (or {"dataKey":
// "Score"}).
//
//   IntDataAccessor score{"Score"};
//   score.SetValue(3);            // the same slot as an IntScriptableData named "Score"
//   int v = score;                // Value(): throws KeyNotFoundError while the key is empty
//   int w; if (score.TryGetValue(w)) ...

#include <string>

#include "foundations/data_bank.h"
#include "foundations/scriptable_data.h"

namespace em {

template <class T = void>
class DataAccessor;

/// The untyped side of an accessor: its key.
template <>
class DataAccessor<void> : public IKey, public IKeyDisplayName {
  public:
    DataAccessor() : instanceId_(NextInstanceId()) {}
    explicit DataAccessor(std::string key)
        : dataKey(std::move(key)), instanceId_(NextInstanceId()) {}
    /// A copy is another accessor (with the same key).
    DataAccessor(const DataAccessor& other)
        : dataKey(other.dataKey), instanceId_(NextInstanceId()) {}
    /// Takes the key; stays the same accessor.
    DataAccessor& operator=(const DataAccessor& other) {
        dataKey = other.dataKey;
        return *this;
    }
    ~DataAccessor() override = default;

    /// Authored key string.
    std::string dataKey;

    DataKey Key() const override { return DataKey(dataKey); }
    std::string KeyName() const override { return dataKey; }
    /// Unique for the process: tells accessors apart even when one dies and another takes its
    /// memory (an address cannot).
    uint64_t InstanceId() const { return instanceId_; }

  private:
    static uint64_t NextInstanceId() {
        static uint64_t next = 0;
        return ++next;
    }
    uint64_t instanceId_;
};

/// A typed accessor onto the value of type T under `dataKey`.
template <class T>
class DataAccessor : public DataAccessor<void>, public IData<T> {
  public:
    DataAccessor() = default;
    explicit DataAccessor(std::string key) : DataAccessor<void>(std::move(key)) {}

    /// The stored value; throws KeyNotFoundError (naming the key) when the key holds none.
    T Value() const override {
        const detail::BankSlot<T>& slot = Slot();
        if (!slot.hasValue) throw KeyNotFoundError(Key(), detail::ValueTypeName(typeid(T)));
        return slot.value;
    }
    void SetValue(T value) override { detail::SetSlotValue(Slot(), std::move(value)); }
    EventSink<T> OnValueChange() const override { return EventSink<T>(Slot().handlers); }
    bool TryGetValue(T& out) const override {
        const detail::BankSlot<T>& slot = Slot();
        if (!slot.hasValue) return false;
        out = slot.value;
        return true;
    }
    /// Value(); throws KeyNotFoundError as Value() does.
    operator T() const { return Value(); }  // NOLINT: an accessor reads as its value
    /// Text form of Value(); throws KeyNotFoundError as Value() does.
    std::string ToString() const { return ToText(Value()); }

  private:
    detail::BankSlot<T>& Slot() const {
        // dataKey is a plain field: follow it if someone changes it.
        if (!slot_ || cachedKey_ != dataKey) {
            slot_ = &detail::BankTable<T>::Instance().Get(KeyView(dataKey));
            cachedKey_ = dataKey;
        }
        return *slot_;
    }
    mutable detail::BankSlot<T>* slot_ = nullptr;
    mutable std::string cachedKey_;
};

/// The accessor forms content and components use.
class IntDataAccessor : public DataAccessor<int> {
  public:
    using DataAccessor<int>::DataAccessor;
};
class FloatDataAccessor : public DataAccessor<float> {
  public:
    using DataAccessor<float>::DataAccessor;
};
class BoolDataAccessor : public DataAccessor<bool> {
  public:
    using DataAccessor<bool>::DataAccessor;
};
class StringDataAccessor : public DataAccessor<std::string> {
  public:
    using DataAccessor<std::string>::DataAccessor;
};
class DoubleDataAccessor : public DataAccessor<double> {
  public:
    using DataAccessor<double>::DataAccessor;
};
class Vector2DataAccessor : public DataAccessor<glm::vec2> {
  public:
    using DataAccessor<glm::vec2>::DataAccessor;
};
class Vector3DataAccessor : public DataAccessor<glm::vec3> {
  public:
    using DataAccessor<glm::vec3>::DataAccessor;
};
class QuaternionDataAccessor : public DataAccessor<glm::quat> {
  public:
    using DataAccessor<glm::quat>::DataAccessor;
};

}  // namespace em
