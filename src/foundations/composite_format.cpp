/*
 * Expands a composite format in one left-to-right pass: literal text and doubled braces are
 * copied, while each item is parsed, its argument turned into text and then padded. A styled
 * argument is first widened to Number and handed to FormatNumber; nullopt from either step falls
 * back to the argument's own text form, so an unsuitable style is not reported as an error. Broken
 * items are copied through unchanged and scanning resumes after them, except that an unclosed
 * brace ends the pass.
 */
#include "foundations/composite_format.h"

#include <fmt/format.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>

namespace em {

namespace {

// A boxed number as the widest type of its kind; nullopt for anything else.
struct Number {
    bool integral = false;
    int64_t i = 0;
    double f = 0.0;
    // Kept because widening hides it: 0.1f as a double is about 0.100000001490116, so G must stop
    // at 7 digits to leave out the noise.
    bool isFloat32 = false;
};

std::optional<Number> AsNumber(const BoxedValue& v) {
    Number n;
    n.integral = true;
    if (const int* x = v.As<int>()) {
        n.i = *x;
    } else if (const int64_t* y = v.As<int64_t>()) {
        n.i = *y;
    } else if (const float* fl = v.As<float>()) {
        n = {false, 0, static_cast<double>(*fl), true};
    } else if (const double* d = v.As<double>()) {
        n = {false, 0, *d, false};
    } else {
        return std::nullopt;
    }
    return n;
}

// "1234567.891" → "1,234,567.891"; the sign stays in front.
std::string Group(const std::string& digits) {
    const size_t start = (!digits.empty() && digits[0] == '-') ? 1 : 0;
    size_t end = digits.find('.');
    if (end == std::string::npos) end = digits.size();
    std::string out = digits.substr(0, start);
    for (size_t i = start; i < end; ++i) {
        // Commas are placed by the distance to the end of the integer part. In "-1234" start is 1
        // and end is 5, so the comma falls at i = 2, giving "-1,234"; the i > start test keeps
        // "123456" from beginning with one.
        if (i > start && (end - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    out += digits.substr(end);
    return out;
}

// The number in a standard numeric style ("F2", "N0"); nullopt for a style we do not know.
std::optional<std::string> FormatNumber(const Number& n, std::string_view style) {
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(style[0])));
    // -1 marks a missing precision, which differs from a written zero: "F" gives two decimals,
    // "F0" gives none.
    int precision = -1;
    if (style.size() > 1) {
        precision = 0;
        for (char c : style.substr(1)) {
            // The limit is tested before each digit is added, so precision never passes 999 and
            // the multiplication cannot overflow.
            if (!std::isdigit(static_cast<unsigned char>(c)) || precision > 99) return std::nullopt;
            precision = precision * 10 + (c - '0');
        }
    }
    const double value = n.integral ? static_cast<double>(n.i) : n.f;
    // Must come before the switch: the numeric cases would otherwise print fmt's own spellings,
    // "nan" and "inf".
    if (!n.integral && !std::isfinite(value)) {
        if (std::isnan(value)) return std::string("NaN");
        return std::string(value > 0 ? "Infinity" : "-Infinity");
    }
    const int p2 = precision < 0 ? 2 : precision;
    switch (kind) {
        case 'D': {
            if (!n.integral) return std::nullopt;
            // Unsigned negation also holds the magnitude of the smallest 64-bit value.
            const uint64_t magnitude =
                n.i < 0 ? 0 - static_cast<uint64_t>(n.i) : static_cast<uint64_t>(n.i);
            // The sign is added outside the padded digits and does not count towards the
            // precision: -42 with "D5" becomes "-00042".
            return (n.i < 0 ? "-" : "") +
                   fmt::format("{:0{}}", magnitude, precision < 0 ? 1 : precision);
        }
        case 'F':
            return fmt::format("{:.{}f}", value, p2);
        case 'N':
            return Group(fmt::format("{:.{}f}", value, p2));
        case 'P':
            return Group(fmt::format("{:.{}f}", value * 100.0, p2)) + " %";
        case 'E': {
            // Six decimals by default and at least three exponent digits: 1.500000E+003.
            std::string s = fmt::format("{:.{}E}", value, precision < 0 ? 6 : precision);
            // e + 2 skips the 'E' and the exponent's sign. For 1500, fmt gives "1.500000E+03"; the
            // digits "03" are filled to "003" and put back behind "E+".
            const size_t e = s.find('E');
            std::string digits = s.substr(e + 2);
            while (digits.size() < 3)
                digits.insert(0, "0");
            return s.substr(0, e + 2) + digits;
        }
        case 'G': {
            // Printed straight from the 64-bit integer, since a double cannot hold every integer
            // above 2^53. "G0" counts as no precision here and in the fallback below.
            if (n.integral && precision <= 0) return std::to_string(n.i);
            const int digits = precision > 0 ? precision : (n.isFloat32 ? 7 : 15);
            return detail::FloatText(value, digits);
        }
        case 'X': {
            if (!n.integral) return std::nullopt;
            // Negative values show their two's complement, as a 32-bit int does.
            const uint64_t bits = n.i < 0 && n.i >= INT32_MIN ? static_cast<uint32_t>(n.i)
                                                              : static_cast<uint64_t>(n.i);
            std::string s = fmt::format("{:0{}X}", bits, precision < 0 ? 1 : precision);
            // The case of the style letter selects the case of the digits: 255 is "FF" with "X"
            // and "ff" with "x".
            if (std::islower(static_cast<unsigned char>(style[0])))
                for (char& c : s)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return s;
        }
        default:
            return std::nullopt;
    }
}

std::string FormatItem(const BoxedValue& arg, std::string_view style) {
    if (!style.empty()) {
        if (std::optional<Number> n = AsNumber(arg))
            if (std::optional<std::string> s = FormatNumber(*n, style)) return *s;
    }
    return arg.ToString();
}

}  // namespace

std::string FormatComposite(std::string_view format, std::span<const BoxedValue> args,
                            std::string* error) {
    std::string out;
    out.reserve(format.size() + 8);
    auto fail = [&](std::string message) {
        // Only the first problem is kept. A caller that passes a string already holding text keeps
        // that text.
        if (error && error->empty()) *error = std::move(message);
    };
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c == '}') {
            // "}}" is one brace; a lone "}" is kept as it is.
            if (i + 1 < format.size() && format[i + 1] == '}') ++i;
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // The first '}' ends the item, so a style cannot contain one. In "{0:F2}}}" the item is
        // "{0:F2}" and the remaining "}}" becomes one brace.
        const size_t close = format.find('}', i);
        if (close == std::string_view::npos) {
            fail("format \"" + std::string(format) + "\" has a '{' that is never closed");
            out += format.substr(i);
            break;
        }
        const std::string_view item = format.substr(i + 1, close - i - 1);
        const std::string_view written = format.substr(i, close - i + 1);
        // Moved past the item before it is checked, so that the continue statements below cannot
        // meet the same '{' again.
        i = close + 1;
        // index[,width][:style]
        size_t at = 0;
        size_t index = 0;
        bool digits = false;
        while (at < item.size() && std::isdigit(static_cast<unsigned char>(item[at]))) {
            index = index * 10 + static_cast<size_t>(item[at] - '0');
            digits = true;
            ++at;
            // Keeps a long run of digits from overflowing index. Digits left unread are neither
            // ',' nor ':', so such an item is rejected as malformed further down.
            if (index > 1000000) break;
        }
        int width = 0;
        bool ok = digits;
        if (ok && at < item.size() && item[at] == ',') {
            ++at;
            bool negative = false;
            if (at < item.size() && item[at] == '-') {
                negative = true;
                ++at;
            }
            bool widthDigits = false;
            // Width is tested before each digit, so it stays at or below 99999; a further digit is
            // left unread and makes the item malformed.
            while (at < item.size() && std::isdigit(static_cast<unsigned char>(item[at])) &&
                   width < 10000) {
                width = width * 10 + (item[at] - '0');
                widthDigits = true;
                ++at;
            }
            ok = widthDigits;
            if (negative) width = -width;
        }
        std::string_view style;
        // Whatever follows the index and width must start with ':'. "{0:}" passes with an empty
        // style, which means the plain text form, while "{0x}" and "{0 }" are rejected.
        if (ok && at < item.size()) {
            if (item[at] == ':') {
                style = item.substr(at + 1);
            } else {
                ok = false;
            }
        }
        if (!ok) {
            fail("format item \"" + std::string(written) + "\" is not {index[,width][:style]}");
            out += written;
            continue;
        }
        if (index >= args.size()) {
            fail("format item \"" + std::string(written) + "\" names argument " +
                 std::to_string(index) + " but " + std::to_string(args.size()) +
                 (args.size() == 1 ? " is given" : " are given"));
            out += written;
            continue;
        }
        std::string text = FormatItem(args[index], style);
        const size_t pad = static_cast<size_t>(std::abs(width));
        // Width is a minimum and text is never cut. "{0,8:F2}" of 3.14159 gives "3.14" with four
        // spaces before it; a width of -8 puts them after it.
        if (text.size() < pad) {
            if (width > 0) {
                text.insert(0, pad - text.size(), ' ');
            } else {
                text.append(pad - text.size(), ' ');
            }
        }
        out += text;
    }
    return out;
}

}  // namespace em
