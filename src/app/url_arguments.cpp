/*
 * Translates a query string into a list of program arguments, checking each key against what a
 * page may ask for. The query is cut at '&', each part is split at its first '=' and decoded, and
 * the key then picks one of four treatments: trace, save, an option with a value, or a flag. The
 * first part that fails ends the work.
 */
#include "app/url_arguments.h"

#include <algorithm>
#include <array>

namespace em::app {

namespace {

constexpr std::array<std::string_view, 10> kValued = {"scene",  "bot",     "level", "levels", "seed",
                                                      "frames", "seconds", "msaa",  "aa",     "size"};
constexpr std::array<std::string_view, 4> kFlags = {"mute", "no-shadows", "headless", "help"};

bool Contains(const auto& list, std::string_view key) {
    return std::find(list.begin(), list.end(), key) != list.end();
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: '+' is a space, %XX a byte; false for a broken escape.
bool Decode(std::string_view text, std::string& out) {
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%') {
            // A missing digit counts as a bad one, so "%4" at the end fails. "%2F" gives 2 * 16 +
            // 15 = 47, the character '/'.
            const int hi = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
            const int lo = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += text[i];
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> ArgumentsFromQuery(std::string_view query, std::string* error) {
    std::vector<std::string> args;
    // Returns an empty list, so arguments gathered before the bad part are dropped.
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<std::string>{};
    };
    if (!query.empty() && query.front() == '?') query.remove_prefix(1);
    while (!query.empty()) {
        const size_t amp = query.find('&');
        const std::string_view part = query.substr(0, amp);
        // The npos case needs its own branch: npos + 1 wraps to 0, and the last part would be read
        // again forever.
        query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
        if (part.empty()) continue;
        const size_t eq = part.find('=');
        std::string key, value;
        // Splitting comes before decoding, so %26 or %3D inside a value becomes '&' or '=' without
        // dividing it. Without '=' the whole part is the key and the value stays empty.
        if (!Decode(part.substr(0, eq), key) ||
            (eq != std::string_view::npos && !Decode(part.substr(eq + 1), value)))
            return fail("a broken %-escape in '" + std::string(part) + "'");
        const bool hasValue = eq != std::string_view::npos;
        if (key == "trace") {
            if (value != "console")
                return fail("trace=" + value +
                            ": the page can only trace to the console "
                            "(trace=console)");
            args.insert(args.end(), {"--trace", "-"});
        } else if (key == "save") {
            // Unlike the flags below, save needs a written value: a bare "save" is refused.
            if (value == "1" || value == "true" || value == "on")
                args.insert(args.end(), {"--save-dir", kBrowserSaveDir});
            else if (value != "0" && value != "false" && value != "off")
                return fail("save=" + value + ": expected 1 or 0");
        } else if (Contains(kValued, key)) {
            if (!hasValue || value.empty()) return fail(key + " needs a value (" + key + "=...)");
            args.push_back("--" + key);
            args.push_back(value);
        } else if (Contains(kFlags, key)) {
            if (value.empty() || value == "1" || value == "true" || value == "on")
                args.push_back("--" + key);
            else if (value != "0" && value != "false" && value != "off")
                return fail(key + "=" + value + ": expected 1 or 0");
        } else {
            return fail("'" + key + "' is not something the page can be asked for");
        }
    }
    // An empty query also gives an empty list, so the cleared message is what marks success.
    if (error) error->clear();
    return args;
}

}  // namespace em::app
