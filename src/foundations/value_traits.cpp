/*
 * Builds the text forms behind ToText and the string order behind CompareValues. ToText picks a
 * helper by static type; the helpers here deal with what is only known at run time, such as NaN,
 * registered enum names and an object's dynamic type. Where the registry has no entry, they fall
 * back to a number or a C++ type name.
 */
#include "foundations/value_traits.h"

#include <algorithm>

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <memory>

#include "platform/content/reflection.h"

namespace em::detail {

std::string FloatText(double value, int significantDigits) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // %G keeps up to the given significant digits, drops trailing zeros, and switches to an
    // exponent ("1E+07") exactly where the general numeric format does.
    return fmt::format("{:.{}G}", value, significantDigits);
}

std::string EnumText(std::type_index type, int64_t value) {
    if (const EnumInfo* info = TypeRegistry::Instance().FindEnum(type)) {
        // If two names share a value, the first in registration order of this list is used.
        for (const auto& [name, v] : info->values)
            if (v == value) return name;
    }
    return std::to_string(value);
}

std::string ObjectText(const Object* object) {
    if (!object) return "";
    const TypeInfo* info = TypeOf(*object);
    const std::string type = info ? info->name : TypeName(typeid(*object));
    return std::string(object->Name()) + " (" + type + ")";
}

std::string VectorText(const float* components, int count, int decimals) {
    std::string text = "(";
    for (int i = 0; i < count; ++i) {
        if (i) text += ", ";
        text += fmt::format("{:.{}f}", components[i], decimals);
    }
    return text + ")";
}

std::string TypeName(std::type_index type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, so it has to be released with free, not
    // delete.
    std::unique_ptr<char, void (*)(void*)> readable(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

}  // namespace em::detail

namespace em {

int CultureCompare(std::string_view a, std::string_view b) {
    auto fold = [](char c) {
        // Going through unsigned char makes bytes from 128 up sort after ASCII even where char is
        // signed.
        const auto u = static_cast<unsigned char>(c);
        return u >= 'A' && u <= 'Z' ? u + ('a' - 'A') : static_cast<unsigned>(u);
    };
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned fa = fold(a[i]), fb = fold(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // All shared bytes matched, so the shorter text comes first: "app" before "Apple".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Equal but for case: the first difference decides, lower case first.
    for (size_t i = 0; i < n; ++i) {
        // Here the lengths and folded bytes are equal, so a differing pair is one letter in two
        // cases. "aB" against "Ab" differs at index 0, where a is lower case, giving -1.
        if (a[i] == b[i]) continue;
        const bool lowerA = a[i] >= 'a' && a[i] <= 'z';
        return lowerA ? -1 : 1;
    }
    return 0;
}

}  // namespace em
