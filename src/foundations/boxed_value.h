#pragma once
// BoxedValue: a value of any type, held without knowing its type at the call site. The data
// bank's untyped mirror stores and passes these, so a listener can follow an asset without
// knowing what it holds (a label that shows any value, a save registry).
//
// Numbers, booleans, vectors, quaternions, strings and handles fit inside the box itself: boxing
// them never allocates (a long string still owns its characters). Larger types go to the heap.
// An empty box is the untyped "nothing" (an empty reference).

#include <cstddef>
#include <new>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "foundations/value_traits.h"

namespace em {

class BoxedValue {
  public:
    /// Empty.
    BoxedValue() = default;
    /// A box holding a copy of `value`.
    template <class T>
    requires(!std::is_same_v<std::decay_t<T>, BoxedValue>)
        BoxedValue(const T& value) {  // NOLINT: boxing is implicit, as the mirror boxes every write
        Emplace<std::decay_t<T>>(value);
    }
    BoxedValue(const char* text) : BoxedValue(std::string(text)) {}  // NOLINT

    BoxedValue(const BoxedValue& other) {
        if (other.ops_) other.ops_->copyTo(other, *this);
    }
    BoxedValue(BoxedValue&& other) noexcept {
        if (other.ops_) other.ops_->moveTo(other, *this);
    }
    BoxedValue& operator=(const BoxedValue& other) {
        if (this == &other) return *this;
        if (ops_ && ops_ == other.ops_) {
            ops_->assign(other, *this);  // same type: no free and no new cell
        } else {
            Reset();
            if (other.ops_) other.ops_->copyTo(other, *this);
        }
        return *this;
    }
    BoxedValue& operator=(BoxedValue&& other) noexcept {
        if (this == &other) return *this;
        Reset();
        if (other.ops_) other.ops_->moveTo(other, *this);
        return *this;
    }
    ~BoxedValue() { Reset(); }

    /// Stores a copy of `value`, reusing the box when it already holds a T.
    template <class T>
    void Set(const T& value) {
        if (T* held = As<T>()) {
            *held = value;
        } else {
            Reset();
            Emplace<T>(value);
        }
    }
    /// Empties the box.
    void Reset() {
        if (ops_) ops_->destroy(*this);
        ops_ = nullptr;
    }

    /// False for the empty box.
    bool HasValue() const { return ops_ != nullptr; }
    /// The held type; typeid(void) when empty.
    std::type_index Type() const { return ops_ ? ops_->type() : std::type_index(typeid(void)); }
    /// The held value when it is exactly a T, else nullptr. Valid until the box changes.
    template <class T>
    const T* As() const {
        return ops_ == &OpsFor<T>::kOps ? static_cast<const T*>(Data()) : nullptr;
    }
    template <class T>
    T* As() {
        return ops_ == &OpsFor<T>::kOps ? static_cast<T*>(Data()) : nullptr;
    }

    /// The held value's text form (value_traits.h); "" when empty.
    std::string ToString() const { return ops_ ? ops_->text(Data()) : std::string(); }

    /// Both empty, or the same type holding equal values (ValueTraits<T>::Equal).
    bool operator==(const BoxedValue& other) const {
        if (ops_ != other.ops_) return false;
        return !ops_ || ops_->equal(Data(), other.Data());
    }

  private:
    static constexpr size_t kInline = 32;  // std::string (32 bytes in libstdc++) fits inline

    struct Ops {
        std::type_index (*type)();
        void (*destroy)(BoxedValue& box);
        void (*copyTo)(const BoxedValue& from, BoxedValue& to);  // `to` is empty
        void (*moveTo)(BoxedValue& from, BoxedValue& to);        // `to` is empty; `from` ends so
        void (*assign)(const BoxedValue& from, BoxedValue& to);  // both hold the same type
        bool (*equal)(const void* a, const void* b);
        std::string (*text)(const void* value);
        bool inlineStorage;
    };

    template <class T>
    static constexpr bool kFitsInline =
        sizeof(T) <= kInline &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

    template <class T>
    struct OpsFor {
        static T* Get(BoxedValue& b) { return static_cast<T*>(b.Data()); }
        static const T* Get(const BoxedValue& b) { return static_cast<const T*>(b.Data()); }
        static std::type_index Type() { return typeid(T); }
        static void Destroy(BoxedValue& b) {
            if constexpr (kFitsInline<T>) {
                Get(b)->~T();
            } else {
                delete Get(b);
            }
        }
        static void CopyTo(const BoxedValue& from, BoxedValue& to) {
            to.template Emplace<T>(*Get(from));
        }
        static void MoveTo(BoxedValue& from, BoxedValue& to) {
            if constexpr (kFitsInline<T>) {
                new (to.storage_) T(std::move(*Get(from)));
                to.ops_ = &kOps;
                from.Reset();
            } else {
                to.heap_ = from.heap_;  // the cell changes hands
                to.ops_ = &kOps;
                from.ops_ = nullptr;
            }
        }
        static void Assign(const BoxedValue& from, BoxedValue& to) { *Get(to) = *Get(from); }
        static bool Equal(const void* a, const void* b) {
            return ValueTraits<T>::Equal(*static_cast<const T*>(a), *static_cast<const T*>(b));
        }
        static std::string Text(const void* v) { return ToText(*static_cast<const T*>(v)); }
        static constexpr Ops kOps{&Type,   &Destroy, &CopyTo, &MoveTo,
                                  &Assign, &Equal,   &Text,   kFitsInline<T>};
    };

    template <class T>
    void Emplace(const T& value) {
        if constexpr (kFitsInline<T>) {
            new (storage_) T(value);
        } else {
            heap_ = new T(value);
        }
        ops_ = &OpsFor<T>::kOps;
    }
    void* Data() { return const_cast<void*>(static_cast<const BoxedValue*>(this)->Data()); }
    const void* Data() const {
        // Heap cells are only used by types that do not fit; the ops know which case holds.
        return ops_ && !ops_->inlineStorage ? heap_ : static_cast<const void*>(storage_);
    }

    union {
        alignas(std::max_align_t) unsigned char storage_[kInline];
        void* heap_;
    };
    const Ops* ops_ = nullptr;
};

/// Boxed values are references in the bank's sense: the empty box is an empty reference.
template <>
struct ValueTraits<BoxedValue> {
    static constexpr bool kNullable = true;
    static bool IsEmpty(const BoxedValue& v) { return !v.HasValue(); }
    static bool Equal(const BoxedValue& a, const BoxedValue& b) { return a == b; }
};

}  // namespace em
