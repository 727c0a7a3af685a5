#pragma once
// Composite formats, as designers write them in label and data-link formats: "{0}" is
// argument 0's text form, "{0:F2}" a number with two decimals, "{{" and "}}" are braces.
//
//   item    {index[,width][:style]}    width > 0 pads on the left, < 0 on the right
//   style   for numbers: D<n> (ints, zero-padded), F<n> fixed, N<n> fixed with "," groups,
//           P<n> percent ("12.50 %"), E<n> scientific ("1.500000E+003"), G<n> general,
//           X<n> hexadecimal (ints); any other style, or any style on a non-number, gives the
//           argument's plain text form. Exact halves round to the even digit ("{0:F1}" of
//           2.25 is "2.2").
//
// Texts are the same on every machine: "." decimal point, "," group separator.

#include <span>
#include <string>
#include <string_view>

#include "foundations/boxed_value.h"

namespace em {

/// `format` with its items replaced by the arguments. A broken item (an unclosed brace, an
/// index beyond `args`) is kept as written and described in `*error` when given.
std::string FormatComposite(std::string_view format, std::span<const BoxedValue> args,
                            std::string* error = nullptr);

/// FormatComposite with one argument.
inline std::string FormatComposite(std::string_view format, const BoxedValue& arg0,
                                   std::string* error = nullptr) {
    return FormatComposite(format, std::span<const BoxedValue>(&arg0, 1), error);
}

}  // namespace em
