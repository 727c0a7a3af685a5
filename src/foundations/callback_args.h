#pragma once
// Lets callback lists carry the bank's vector, quaternion and untyped values. Content can pass
// only bool, int, float, string or an object to an operation, so a persistent call wired to a
// list of these values receives the value's text form (a label's SetText works); run-time
// listeners receive the value itself.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "foundations/boxed_value.h"
#include "platform/content/callback_list.h"

namespace em::detail {

template <class T>
struct TextArgTraits {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::String;
    static void To(const T& v, CallArg& a) { a.s = ToText(v); }
    // No From: an operation cannot take one of these from content.
};

template <>
struct ArgTraits<glm::vec2> : TextArgTraits<glm::vec2> {};
template <>
struct ArgTraits<glm::vec3> : TextArgTraits<glm::vec3> {};
template <>
struct ArgTraits<glm::quat> : TextArgTraits<glm::quat> {};
template <>
struct ArgTraits<BoxedValue> {
    static constexpr bool kSupported = true;
    static constexpr ArgKind kKind = ArgKind::String;
    static void To(const BoxedValue& v, CallArg& a) { a.s = v.ToString(); }
};

}  // namespace em::detail
