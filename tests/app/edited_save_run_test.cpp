// A save edited to the int limits plays: the game warns about each stored number outside its
// range, plays a level inside the catalogue's loop and ends its run normally. (Under the
// sanitizers, a wrapped sum anywhere in the level would stop the run.)

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/shipped_run.h"
#include "platform/core/log.h"

namespace em::app {
namespace {

struct EditedSave {
    const char* name;
    const char* preferences;
    std::vector<const char*> warnings;  // each in a warning of the run
};

TEST(EditedSave, StoredNumbersAtTheIntLimitsAreWarnedAboutAndThePlayStaysInRange) {
    const EditedSave saves[] = {
        {"highest",
         R"({"CurrentLevelID": 2147483647, "MoneyData_Value": 2147483647,
             "GemValue_LEVEL": 2147483647, "ShaftCost_LEVEL": 2147483647,
             "StartUnits_LEVEL": 2147483647})",
         {"\"CurrentLevelID\" in the saved progress is 2147483647, outside 0 to 999999",
          "\"GemValue_LEVEL\" in the saved progress is 2147483647, outside 0 to 10000",
          "\"StartUnits_LEVEL\" in the saved progress is 2147483647"}},
        {"lowest",
         R"({"CurrentLevelID": -2147483648, "MoneyData_Value": -2147483648,
             "GemValue_LEVEL": -2147483648, "ShaftCost_LEVEL": -2147483648})",
         {"\"CurrentLevelID\" in the saved progress is -2147483648, outside 0 to 999999; playing "
          "level 0 instead",
          "\"ShaftCost_LEVEL\" in the saved progress is -2147483648, outside 0 to 10000; upgrade "
          "'UpgradeShaftCost' plays at level 0"}},
    };
    for (const EditedSave& s : saves) {
        SCOPED_TRACE(s.name);
        const std::filesystem::path save = test::FreshFolder("em_edited_save");
        std::ofstream(save / "preferences.json") << s.preferences;
        RunOptions o = test::ShippedRun("", save);
        o.bot = "good";
        o.frames = 2400;  // the menu, a run along the track and into the shaft
        LogCapture log;
        EXPECT_EQ(test::RunQuietly(o), 0);
        for (const char* w : s.warnings)
            EXPECT_TRUE(log.Contains(LogLevel::Warning, w)) << w;
        EXPECT_EQ(log.Count(LogLevel::Error), 0u);
        std::filesystem::remove_all(save);
    }
}

}  // namespace
}  // namespace em::app
