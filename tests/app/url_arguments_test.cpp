// The page's address as the command line: what a link asks for becomes the program's options,
// and anything the page cannot offer is refused with the part that is wrong.

#include "app/url_arguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace em::app {
namespace {

using Words = std::vector<std::string>;

TEST(UrlArguments, QueriesBecomeOptionsInOrder) {
    struct Case {
        const char* query;
        Words words;
    };
    const Case cases[] = {
        {"", {}},
        {"?", {}},
        {"?scene=Game&bot=good&level=0&levels=1&seed=3",
         {"--scene", "Game", "--bot", "good", "--level", "0", "--levels", "1", "--seed", "3"}},
        // The console trace and the player's store have page spellings of their own.
        {"?trace=console&save=1", {"--trace", "-", "--save-dir", kBrowserSaveDir}},
        {"?save=0", {}},
        // Flags: present, 1, true and on switch them on; 0, false and off leave them out.
        {"?mute", {"--mute"}},
        {"?mute=1&no-shadows=true&headless", {"--mute", "--no-shadows", "--headless"}},
        {"?mute=0&no-shadows=off", {}},
        // Form decoding, and empty parts between ampersands skipped.
        {"?scene=Runner%20Demo&&size=540x960", {"--scene", "Runner Demo", "--size", "540x960"}},
        {"?scene=Runner+Demo", {"--scene", "Runner Demo"}},
        {"seed=7", {"--seed", "7"}},  // without its question mark
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string error = "unchanged";
        EXPECT_EQ(ArgumentsFromQuery(c.query, &error), c.words);
        EXPECT_EQ(error, "");
    }
}

TEST(UrlArguments, RefusalsNameThePart) {
    struct Case {
        const char* query;
        const char* error;  // part of the message
    };
    const Case cases[] = {
        {"?input=/etc/passwd", "'input' is not something the page can be asked for"},
        {"?save-dir=/tmp", "'save-dir'"},
        {"?screenshot=x.png", "'screenshot'"},
        {"?trace=out.jsonl", "trace=out.jsonl"},
        {"?seed", "seed needs a value"},
        {"?seed=", "seed needs a value"},
        {"?mute=maybe", "mute=maybe: expected 1 or 0"},
        {"?save=yes", "save=yes"},
        {"?scene=%zz", "broken %-escape in 'scene=%zz'"},
        {"?scene=Game%2", "broken %-escape"},
        {"?%", "broken %-escape"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        std::string error;
        EXPECT_TRUE(ArgumentsFromQuery(c.query, &error).empty());
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace em::app
