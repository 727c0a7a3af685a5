#pragma once
// SaveData: binds data-bank values to the preference store (Prefs::), and typed reads and
// writes of the store, with 64-bit integers kept as decimal text.
//
// A registered value is loaded from the store once, at registration, by writing the stored
// value (or the default) into the bank; from then on every change is written back under its
// key. The store writes its file at the end of the frame (or on Save()).
//
//   SaveData::RegisterSavedDataBank(*levelAsset, 0);         // key: the asset's name
//   SaveData::RegisterSavedDataAccessor(volumeAccessor, 1.0f); // key: the accessor's dataKey
//
// Value types with a saved form: int, float, bool (as int 1 / 0), and enums (as their int).
// Registering any other type is a programming error: it is logged and nothing is loaded.
// Main thread only; needs a live engine (its preference store).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "foundations/data_accessor.h"
#include "foundations/scriptable_data.h"

namespace em {

class SaveData {
  public:
    /// How one value type is read from and written to the store.
    struct GetSetDataBank {
        /// The stored value under `key`, or `defaultValue`; both boxed as the value type.
        std::function<BoxedValue(std::string_view key, const BoxedValue& defaultValue)> Get;
        /// Stores `value` (boxed as the value type) under `key`.
        std::function<void(std::string_view key, const BoxedValue& value)> Set;
    };

    /// What GetLong found: the value, or why the text was not a 64-bit integer.
    struct LongResult {
        int64_t value = 0;
        std::string error;  // empty when the text parsed
        bool Ok() const { return error.empty(); }
    };

    // Store --------------------------------------------------------------------------------
    static void SetInt(std::string_view key, int value);
    static int GetInt(std::string_view key, int defaultValue);
    static void SetFloat(std::string_view key, float value);
    static float GetFloat(std::string_view key, float defaultValue);
    /// Int entry 1 for true, 0 for false.
    static void SetBool(std::string_view key, bool value);
    /// True exactly when the int entry (absent: 1 or 0 from defaultValue) equals 1.
    static bool GetBool(std::string_view key, bool defaultValue);
    static void SetString(std::string_view key, std::string_view value);
    static std::string GetString(std::string_view key, std::string_view defaultValue);
    /// String entry with the value's decimal text: optional "-", digits, no separators.
    static void SetLong(std::string_view key, int64_t value);
    /// Parses the string entry (absent: the default's text). Text that is not exactly an
    /// optional "-" and digits within the 64-bit range is a parse error in the result.
    static LongResult GetLong(std::string_view key, int64_t defaultValue);
    /// Writes the store's file now; false when it could not be written (logged by the store).
    static bool Save();

    // Registration ---------------------------------------------------------------------------
    /// Key: the accessor's dataKey. A second registration of the same accessor does nothing.
    template <class T>
    static void RegisterSavedDataAccessor(DataAccessor<T>& data,
                                          std::type_identity_t<T> defaultValue) {
        if (IsRegistered(data)) return;
        const GetSetDataBank* entry = EntryFor<T>(data.dataKey);
        if (!entry) return;
        data.OnValueChange().Subscribe(Bind(data.dataKey, *entry).template Typed<T>());
        data.SetValue(Load<T>(*entry, data.dataKey, defaultValue));
        Accessors().push_back(data.InstanceId());
    }
    /// Key: the asset's name; follows the asset's untyped change event, so it sees writes
    /// made through accessors of the same key too (once the asset is enabled). A second
    /// registration of the same asset does nothing.
    template <class T>
    static void RegisterSavedDataBank(ScriptableData<T>& data,
                                      std::type_identity_t<T> defaultValue) {
        if (IsRegistered(data)) return;
        if (!RegisterRaw<T>(data, std::string(data.Name()), defaultValue)) return;
        Assets().emplace_back(&data);
    }
    /// Key: `name`. Not remembered: each call adds one more write-back.
    template <class T>
    static void RegisterSavedDataBank(ScriptableData<T>& data, std::string name,
                                      std::type_identity_t<T> defaultValue) {
        RegisterRaw<T>(data, std::move(name), defaultValue);
    }
    /// Key: the asset's name; for an enum value type. Not remembered: each call adds one more
    /// write-back.
    template <class T>
    static void RegisterSavedDataBankEnum(ScriptableData<T>& data,
                                          std::type_identity_t<T> defaultValue) {
        static_assert(std::is_enum_v<T>, "RegisterSavedDataBankEnum takes an enum data asset");
        RegisterRaw<T>(data, std::string(data.Name()), defaultValue);
    }
    /// Empties both registration lists (subscriptions stay). Run once at start-up, after the
    /// first scene has loaded and woken.
    static void OnGameLoad();

    // Introspection ----------------------------------------------------------------------------
    /// On the accessor list (by identity: a new accessor at a dead one's address is not).
    static bool IsRegistered(const DataAccessor<>& data);
    /// On the asset list (by identity: a new asset at a dead one's address is not).
    static bool IsRegistered(const ScriptableData<>& data);
    static size_t RegisteredDataAccessorCount() { return Accessors().size(); }
    static size_t RegisteredScriptableDataCount() { return Assets().size(); }
    /// The type table's entry for a value type; null when it has none (yet).
    static const GetSetDataBank* FindEntry(std::type_index type);

  private:
    // One write-back: the key and how to store. Lives for the process (subscriptions are
    // never removed), and its address is the handler's identity.
    struct Binding {
        std::string key;
        const GetSetDataBank* entry;
        template <class T>
        void OnTyped(const T& value) {
            entry->Set(key, BoxedValue(value));
        }
        void OnRaw(const BoxedValue& value) {
            if (value.HasValue()) entry->Set(key, value);
        }
        template <class T>
        Handler<T> Typed() {
            return Handler<T>::template Method<&Binding::OnTyped<T>>(*this);
        }
        Handler<BoxedValue> Raw() { return Handler<BoxedValue>::Method<&Binding::OnRaw>(*this); }
    };

    template <class T>
    static bool RegisterRaw(ScriptableData<T>& data, std::string key, const T& defaultValue) {
        const GetSetDataBank* entry = EntryFor<T>(key);
        if (!entry) return false;
        data.OnRawValueChange().Subscribe(Bind(key, *entry).Raw());
        data.SetValue(Load<T>(*entry, key, defaultValue));
        return true;
    }

    template <class T>
    static T Load(const GetSetDataBank& entry, std::string_view key, const T& defaultValue) {
        const BoxedValue loaded = entry.Get(key, BoxedValue(defaultValue));
        const T* value = loaded.As<T>();
        return value ? *value : defaultValue;
    }

    /// The entry for T, adding the enum entry on first use; null (logged) for other types.
    template <class T>
    static const GetSetDataBank* EntryFor(std::string_view key) {
        if (const GetSetDataBank* entry = FindEntry(typeid(T))) return entry;
        if constexpr (std::is_enum_v<T>) {
            GetSetDataBank entry;
            entry.Get = [](std::string_view k, const BoxedValue& def) -> BoxedValue {
                const T* d = def.As<T>();
                const int stored = GetInt(k, d ? static_cast<int>(*d) : 0);
                return BoxedValue(static_cast<T>(stored));
            };
            entry.Set = [](std::string_view k, const BoxedValue& v) {
                if (const T* e = v.As<T>()) SetInt(k, static_cast<int>(*e));
            };
            return AddEntry(typeid(T), std::move(entry));
        } else {
            ReportUnsupported(typeid(T), key);
            return nullptr;
        }
    }

    static Binding& Bind(std::string key, const GetSetDataBank& entry);
    static const GetSetDataBank* AddEntry(std::type_index type, GetSetDataBank entry);
    static void ReportUnsupported(std::type_index type, std::string_view key);
    // RegisteredDataAccessors and RegisteredScriptableData, held as identities.
    static std::vector<uint64_t>& Accessors();
    static std::vector<Ref<const ScriptableData<>>>& Assets();
};

}  // namespace em
