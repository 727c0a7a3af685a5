#include "platform/core/json_escape.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

namespace em {
namespace {

// Well-formed text must come out as the JSON writer spells it (so files stay byte for byte
// what they were); anything else has each bad byte replaced, so a line stays valid JSON.
TEST(JsonEscape, WellFormedTextIsSpelledAsTheJsonWriterDoesAndBadBytesAreEachReplaced) {
    const std::string kBad = "\xef\xbf\xbd";  // U+FFFD
    struct Case {
        const char* name;
        std::string text;
        bool valid;
        std::string escaped;  // for text that is not valid UTF-8; the writer's spelling else
    };
    const Case cases[] = {
        {"plain", "Ann 12", true, ""},
        {"quote and backslash", "q\"\\x", true, ""},
        {"named controls", "\b\f\n\r\t", true, ""},
        {"other controls and a nul", std::string("\x01\x1f\0z", 4), true, ""},
        {"delete is not a control in JSON", "\x7f", true, ""},
        {"two, three and four bytes", "\xc3\xb1 \xe2\x9b\x8f \xf0\x9f\x92\x8e", true, ""},
        {"the last code point", "\xf4\x8f\xbf\xbf", true, ""},
        {"a lone continuation", "a\x80", false, "a" + kBad},
        {"an overlong slash", "\xc0\xaf", false, kBad + kBad},
        {"a surrogate", "\xed\xa0\x80", false, kBad + kBad + kBad},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false, kBad + kBad + kBad + kBad},
        {"cut short at the end", "\xe2\x9b", false, kBad + kBad},
        {"cut short before ASCII", "\xe2\x9b\"", false, kBad + kBad + "\\\""},
        {"a byte never used, then good text", "\xff\xc3\xb1", false, kBad + "\xc3\xb1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsValidUtf8(c.text), c.valid);
        std::string out = "[";  // appended to, never replaced
        AppendJsonEscaped(out, c.text);
        const std::string expected =
            c.valid ? nlohmann::json(c.text).dump() : '"' + c.escaped + '"';
        EXPECT_EQ(out, "[" + expected.substr(1, expected.size() - 2));
    }
}

}  // namespace
}  // namespace em
