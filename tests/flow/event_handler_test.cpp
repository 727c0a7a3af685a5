/*
 * Fires five milestones through the shared EventHandler while analytics output goes to a temporary
 * folder named after the process id, then reads the log back as text and expects one line per
 * call, in call order.
 */
#include "flow/event_handler.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/services/analytics.h"

namespace em {
namespace {

namespace fs = std::filesystem;

TEST(EventHandler, EachMilestoneReachesAnalyticsAsItsOwnEvent) {
    const fs::path dir =
        fs::temp_directory_path() / ("em_flow_events_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    DefaultAnalytics::SetOutputFolder(dir);
    {
        // The engine lives only for this block, so it is gone before the output folder changes
        // again and the log is read.
        Engine engine;
        EventHandler* events = EventHandler::Instance();
        events->Event_MainMenuLoaded();
        events->Event_LevelStarted(7);
        events->Event_GameplayStarted();
        events->Event_LevelFailed();
        events->Event_LevelCompleted();
    }
    DefaultAnalytics::SetOutputFolder({});

    std::ifstream in(dir / "analytics.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Fatal on a wrong count, because the loop below indexes expected by line number: a sixth line
    // would read past the array.
    ASSERT_EQ(lines.size(), 5u);
    const char* expected[] = {"main_menu_loaded", "level_started", "gameplay_started",
                              "level_failed", "level_completed"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find(std::string("\"") + expected[i] + "\""), std::string::npos)
            << lines[i];
    EXPECT_NE(lines[1].find("\"levelId\":7"), std::string::npos) << lines[1];
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
