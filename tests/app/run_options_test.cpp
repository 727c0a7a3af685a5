// Numbers on the command line: each refusal says what is wrong with the value.

#include "app/run_options.h"

#include <gtest/gtest.h>

namespace em::app {
namespace {

TEST(RunOptionsParse, WholeNumbersAndSeedsSayWhatIsWrong) {
    struct Case {
        const char* text;
        bool seed;          // ParseSeed, else ParseWhole
        const char* error;  // part of the message; "" when accepted
        unsigned long long value;
    };
    const Case cases[] = {
        {"600", false, "", 600},
        {"-5", false, "", 0},  // the sign is the caller's to judge ("above 0")
        {"99999999999999999999", false, "too large", 0},
        {"12x", false, "expected a whole number", 0},
        {"", false, "expected a whole number", 0},
        {"1.5", false, "expected a whole number", 0},
        {"0", true, "", 0},
        {"18446744073709551615", true, "", 18446744073709551615ull},
        {"18446744073709551616", true, "too large a seed", 0},
        {"-1", true, "0 or more", 0},
        {"seven", true, "expected a whole number", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string error;
        unsigned long long value = 0;
        if (c.seed) {
            const auto [e, v] = ParseSeed(c.text);
            error = e;
            value = v;
        } else {
            const auto [e, v] = ParseWhole(c.text);
            error = e;
            value = static_cast<unsigned long long>(v < 0 ? 0 : v);
        }
        if (*c.error == '\0') {
            EXPECT_EQ(error, "");
            EXPECT_EQ(value, c.value);
        } else {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

}  // namespace
}  // namespace em::app
