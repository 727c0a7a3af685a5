#pragma once
// How the data bank treats the values it stores: when two values are the same (a write of an
// equal value notifies nobody), which types have an empty value (references), how values order
// (state conditions), and the text form of each (labels, logs, the untyped mirror's text).
//
// Text forms, fixed so that labels read the same on every machine (no locale is consulted):
//   int, int64 "-42"   float "1.5", "1E+07" (up to 7 significant digits)   double: 15
//   bool "True" / "False"   string: itself   vectors "(1.00, 2.00, 3.00)"
//   quaternion "(0.00000, 0.00000, 0.00000, 1.00000)" (x, y, z, w)   enum: its registered name
//   an object (transform, asset): "Name (Type)"; none: ""

#include <algorithm>
#include <cmath>
#include <compare>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>

#include "platform/core/object.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Text forms
// ---------------------------------------------------------------------------------------------

namespace detail {
std::string FloatText(double value, int significantDigits);
std::string EnumText(std::type_index type, int64_t value);
/// "Name (Type)" with the registered type name when there is one; "" for nullptr.
std::string ObjectText(const Object* object);
std::string VectorText(const float* components, int count, int decimals);
/// Readable C++ name of a type without a text form, for messages.
std::string TypeName(std::type_index type);
}  // namespace detail

/// The text form of a value (see the table above). Types without one give their type name.
template <class T>
std::string ToText(const T& value) {
    if constexpr (std::is_same_v<T, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_integral_v<T>) {
        return std::to_string(value);
    } else if constexpr (std::is_same_v<T, float>) {
        return detail::FloatText(value, 7);
    } else if constexpr (std::is_floating_point_v<T>) {
        return detail::FloatText(static_cast<double>(value), 15);
    } else if constexpr (std::is_enum_v<T>) {
        return detail::EnumText(typeid(T), static_cast<int64_t>(value));
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<T, glm::vec2>) {
        return detail::VectorText(&value.x, 2, 2);
    } else if constexpr (std::is_same_v<T, glm::vec3>) {
        return detail::VectorText(&value.x, 3, 2);
    } else if constexpr (std::is_same_v<T, glm::quat>) {
        const float xyzw[4] = {value.x, value.y, value.z, value.w};
        return detail::VectorText(xyzw, 4, 5);
    } else if constexpr (requires { value.Get(); }) {  // Ref<U>
        return detail::ObjectText(value.Get());
    } else if constexpr (std::is_pointer_v<T> &&
                         std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>) {
        return detail::ObjectText(value);
    } else {
        return detail::TypeName(typeid(T));
    }
}

// ---------------------------------------------------------------------------------------------
// Equality, emptiness, ordering
// ---------------------------------------------------------------------------------------------

/// Value semantics of T in the bank. Specialise for a type whose operator== is not the sameness
/// a designer expects.
template <class T>
struct ValueTraits {
    /// References (checked handles, object pointers) can be empty; plain values cannot.
    static constexpr bool kNullable = std::is_pointer_v<T> || requires(const T& v) { v.Get(); };

    /// Only meaningful when kNullable: the reference names nothing (or a destroyed object).
    static bool IsEmpty(const T& value) {
        if constexpr (std::is_pointer_v<T>) {
            return value == nullptr;
        } else if constexpr (kNullable) {
            return value.Get() == nullptr;
        } else {
            return false;
        }
    }

    static bool Equal(const T& a, const T& b) {
        if constexpr (std::is_floating_point_v<T>) {
            // NaN is the same as NaN: otherwise every write of NaN would notify again, and a
            // handler that writes its value back would never stop.
            return a == b || (std::isnan(a) && std::isnan(b));
        } else if constexpr (std::is_same_v<T, glm::quat>) {
            return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
        } else if constexpr (!std::is_pointer_v<T> && kNullable) {
            return a.Get() == b.Get();
        } else {
            return a == b;
        }
    }
};

/// 32-bit int arithmetic that holds at the ends of the int range instead of overflowing: the
/// one place the game's money, units, counters and data-bank integers add up. A balance at its
/// limit stays there rather than turning negative (and being saved so).
inline int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t sum = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}
inline int32_t SaturatingSubtract(int32_t a, int32_t b) {
    const int64_t difference = static_cast<int64_t>(a) - b;
    return static_cast<int32_t>(std::clamp<int64_t>(difference, INT32_MIN, INT32_MAX));
}
inline int32_t SaturatingMultiply(int32_t a, int32_t b) {
    const int64_t product = static_cast<int64_t>(a) * b;  // |a * b| < 2^62: exact in 64 bits
    return static_cast<int32_t>(std::clamp<int64_t>(product, INT32_MIN, INT32_MAX));
}
/// A 64-bit whole number held inside the int range.
inline int32_t SaturatingNarrow(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}
/// A real number rounded to the nearest int (halves away from zero), held inside the int range;
/// NaN gives 0. The one way a computed amount of money or units becomes an int.
inline int32_t SaturatingRound(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::round(v));
}
/// The same, truncated toward zero.
inline int32_t SaturatingTruncate(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return INT32_MAX;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

/// Strings in a culture-like order: letters compare case-blind first ("apple" before "Banana"),
/// then, for texts equal but for case, lower case first ("a" before "A"); a prefix comes first.
/// Bytes outside ASCII compare by value. Negative, zero or positive.
int CultureCompare(std::string_view a, std::string_view b);

/// Natural ordering for state conditions: numbers by value (NaN before every number and equal
/// to itself), false before true, strings in a culture-like order. Negative, zero or positive.
template <class T>
int CompareValues(const T& a, const T& b) {
    if constexpr (std::is_floating_point_v<T>) {
        const bool an = std::isnan(a), bn = std::isnan(b);
        if (an || bn) return an == bn ? 0 : (an ? -1 : 1);
        return a < b ? -1 : (b < a ? 1 : 0);
    } else if constexpr (std::is_same_v<T, std::string>) {
        return CultureCompare(a, b);
    } else {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

}  // namespace em
