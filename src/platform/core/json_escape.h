#pragma once
// Text inside JSON strings, spelled by hand for the files and lines the game writes (the
// preferences file, the run trace): the same bytes a JSON writer gives, without a copy.

#include <cstddef>
#include <string>
#include <string_view>

namespace em {

/// Length of the well-formed UTF-8 sequence starting at text[i] (RFC 3629: no overlong forms,
/// no surrogates, nothing above U+10FFFF), or 0 when the byte there starts none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);

/// True when all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

/// Appends `text` as the inside of a JSON string (the quotes are the caller's): quote,
/// backslash and control characters escaped (\b \f \n \r \t by name, the others as \u00XX),
/// UTF-8 kept as it is, and each byte that is not part of well-formed UTF-8 replaced by
/// U+FFFD. Allocates nothing beyond the growth of `out`.
void AppendJsonEscaped(std::string& out, std::string_view text);

}  // namespace em
