#pragma once
// Data assets of the data bank: designer-authored handles onto one key of the bank.
//
//   ReferenceBase            a data asset with a key: its name, or itself (UseNameAsKey off)
//   ScriptableData<>         untyped side: OnRawValueChange, RawValue, Load, ToString
//   ScriptableData<T>        typed side: Value / SetValue / TryGetValue / OnValueChange
//
// Every handle with the same key (assets, accessors) reaches the same stored value. Enabling
// an asset (OnAssetEnable, once per content load) subscribes its untyped mirror, reloads its
// preprocessors and writes its initial value when it has one.

#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "foundations/data_bank.h"
#include "platform/content/data_asset.h"

namespace em {

template <class T>
class TypeBuilder;

// ---------------------------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------------------------

/// A data asset with a data-bank key.
class ReferenceBase : public DataAsset, public IKey, public IKeyDisplayName {
  public:
    static void Reflect(TypeBuilder<ReferenceBase>& t);
    /// Authored; true: the key is the asset's name, false: the key is the asset itself.
    bool UseNameAsKey = true;

    DataKey Key() const override;
    /// Always the asset's name.
    std::string KeyName() const override { return std::string(Name()); }
};

/// Read, write and follow one value of type T, whatever the handle.
template <class T>
class IData {
  public:
    virtual ~IData() = default;
    /// The stored value (what an empty key gives depends on the handle).
    virtual T Value() const = 0;
    /// Writes through the bank: preprocessed, compared, notified.
    virtual void SetValue(T value) = 0;
    /// The key's change event.
    virtual EventSink<T> OnValueChange() const = 0;
    /// True and the value when the key holds one.
    virtual bool TryGetValue(T& out) const = 0;
};

// ---------------------------------------------------------------------------------------------
// Untyped side
// ---------------------------------------------------------------------------------------------

template <class T = void>
class ScriptableData;

/// What every data asset of the bank offers without knowing its value type.
template <>
class ScriptableData<void> : public ReferenceBase {
  public:
    /// Authored editor note; no effect at run time.
    std::string Description;
    /// Authored editor permission; no effect at run time.
    bool AllowChangesInDrawer = true;

    /// The untyped change event under this asset's key (fed by the mirror of any enabled asset
    /// with the key, so it also sees writes made through accessors).
    EventSink<BoxedValue> OnRawValueChange() const;
    /// True and the mirrored value when the untyped registry holds one under this key.
    bool TryGetRawValue(BoxedValue& out) const;

    /// Reloads preprocessors and writes the initial value when there is one.
    virtual void Load() = 0;
    /// Replaces this asset's preprocessors in the registry, without duplicating any.
    virtual void LoadPreprocessors() = 0;
    /// The current value, boxed.
    virtual BoxedValue RawValue() const = 0;
    /// The value type T.
    virtual std::type_index GetValueType() const = 0;
    /// Text form of RawValue; "" when it is an empty reference.
    std::string ToString() const { return RawValue().ToString(); }

  protected:
    /// The raw mirror's slot for the current key (cached; the key follows UseNameAsKey).
    detail::BankSlot<BoxedValue>& RawSlot() const;

  private:
    mutable detail::BankSlot<BoxedValue>* rawSlot_ = nullptr;
    mutable bool rawSlotByName_ = true;
};

// ---------------------------------------------------------------------------------------------
// Typed side
// ---------------------------------------------------------------------------------------------

/// A data asset holding a T under its key.
template <class T>
class ScriptableData : public ScriptableData<void>, public IData<T> {
  public:
    using ValueType = T;
    using PreprocessorList = std::vector<std::shared_ptr<DataPreprocessor<T>>>;

    ~ScriptableData() override {
        // The bank outlives every asset: leave no handler bound to a dead one.
        for (detail::BankSlot<T>* slot : mirrored_)
            slot->handlers.Remove(MirrorHandler());
    }

    /// The stored value, or T's default (0, false, "", zero, none) when the key holds nothing.
    T Value() const override {
        const detail::BankSlot<T>& slot = Slot();
        return slot.hasValue ? slot.value : T{};
    }
    void SetValue(T value) override { detail::SetSlotValue(Slot(), std::move(value)); }
    EventSink<T> OnValueChange() const override { return EventSink<T>(Slot().handlers); }
    bool TryGetValue(T& out) const override {
        const detail::BankSlot<T>& slot = Slot();
        if (!slot.hasValue) return false;
        out = slot.value;
        return true;
    }

    /// Preprocessors this asset installs under its key; none unless a subclass lists some.
    virtual PreprocessorList Preprocessors() const { return {}; }
    /// The initial value's source; none unless a subclass has one.
    virtual std::shared_ptr<DataInitialisation<T>> Initialisation() const { return nullptr; }

    /// The enable hook: mirror, preprocessors, initial value.
    void OnAssetEnable() override {
        detail::BankSlot<T>& slot = Slot();
        if (slot.handlers.Add(MirrorHandler())) {
            bool known = false;
            for (detail::BankSlot<T>* s : mirrored_)
                known = known || s == &slot;
            if (!known) mirrored_.push_back(&slot);
        }
        Load();
    }
    void Load() override {
        LoadPreprocessors();
        if (std::shared_ptr<DataInitialisation<T>> init = Initialisation())
            SetValue(init->GetInitialValue());
    }
    void LoadPreprocessors() override {
        const PreprocessorList list = Preprocessors();
        const DataKey key = Key();
        for (const auto& p : list)
            em::Preprocessors<T>::RemovePreprocessor(key, p);
        for (const auto& p : list)
            em::Preprocessors<T>::AddPreprocessor(key, p);
    }
    BoxedValue RawValue() const override { return BoxedValue(Value()); }
    std::type_index GetValueType() const override { return typeid(T); }

  protected:
    /// The mirror: copies each new typed value into the untyped registry under the same key.
    void Internal_RawEventCallback(const T& value) {
        detail::BankSlot<BoxedValue>& raw = RawSlot();
        if (raw.hasPreprocessorList) {
            detail::SetSlotValue(raw, BoxedValue(value));
            return;
        }
        // SetSlotValue's rules, on the stored box itself: a box of T equals a box of T when
        // the values are the same; an empty box or a box of another type never equals it.
        if (raw.hasValue) {
            const T* held = raw.value.template As<T>();
            if (held && ValueTraits<T>::Equal(*held, value)) return;
        }
        raw.value.Set(value);
        raw.hasValue = true;
        if (!raw.handlers.Empty()) {
            const BoxedValue boxed(value);  // ours: a nested write must not change it
            raw.handlers.Invoke(boxed);
        }
    }

  private:
    Handler<T> MirrorHandler() {
        return Handler<T>::template Method<&ScriptableData::Internal_RawEventCallback>(*this);
    }
    detail::BankSlot<T>& Slot() const {
        if (!slot_ || slotByName_ != UseNameAsKey) {
            slot_ = &detail::BankTable<T>::Instance().Get(Key());
            slotByName_ = UseNameAsKey;
        }
        return *slot_;
    }

    mutable detail::BankSlot<T>* slot_ = nullptr;
    mutable bool slotByName_ = true;
    std::vector<detail::BankSlot<T>*> mirrored_;  // slots holding our mirror handler
};

}  // namespace em
