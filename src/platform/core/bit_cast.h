#pragma once
// std::bit_cast for the standard libraries that lack it (the web build's).

#include <cstring>
#include <type_traits>

namespace em {

template <class To, class From>
requires(sizeof(To) == sizeof(From) && std::is_trivially_copyable_v<To> &&
         std::is_trivially_copyable_v<From>) To BitCast(const From& from) {
    To to;
    std::memcpy(&to, &from, sizeof(To));
    return to;
}

}  // namespace em
