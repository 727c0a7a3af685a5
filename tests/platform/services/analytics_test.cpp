/*
 * Checks that each analytics call yields one JSON line in a file and one event in the trace. The
 * output folder is static state shared by the whole process, so each test works in its own
 * temporary folder and the fixture unsets it afterwards. Tests drive the engine clock or set the
 * trace clock by hand, make the calls, then compare the text read back with exact lines or parsed
 * fields.
 */
#include "platform/services/analytics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

class AnalyticsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        // Test name plus process id keeps parallel runs apart; leftovers under the same name are
        // removed because the file is appended to, and old lines would upset the counts.
        folder_ = fs::temp_directory_path() /
                  ("em-analytics-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
    }
    void TearDown() override {
        DefaultAnalytics::SetOutputFolder({});
        std::error_code ec;
        // The error_code overload does not throw, and a folder that was never created is no error.
        fs::remove_all(folder_, ec);
    }

    const fs::path& Folder() const { return folder_; }

    // A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
    // count.
    static std::vector<std::string> ReadLines(const fs::path& file) {
        std::vector<std::string> lines;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

  private:
    fs::path folder_;
};

TEST_F(AnalyticsTest, EachCallAppendsOneParsableLineWithFrameAndTime) {
    // Lines of an earlier run stay: the file is only appended to.
    fs::create_directories(Folder());
    // The temporary stream closes at the end of this statement, so the seeded line is on disk
    // before analytics appends to the file.
    std::ofstream(Folder() / "analytics.jsonl")
        << R"({"event":"main_menu_loaded","frame":0,"time":0})" << '\n';
    Engine engine;
    DefaultAnalytics::SetOutputFolder(Folder());
    EXPECT_EQ(DefaultAnalytics::OutputFile(), Folder() / "analytics.jsonl");
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(0.25);
    DefaultAnalytics::MainMenuLoaded();
    DefaultAnalytics::LevelStarted(7);
    DefaultAnalytics::GameplayStarted();
    engine.RunFrame(0.25);
    DefaultAnalytics::LevelFailed();
    DefaultAnalytics::LevelStarted(7);
    DefaultAnalytics::LevelCompleted();

    const std::vector<std::string> lines = ReadLines(Folder() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], R"({"event":"main_menu_loaded","frame":0,"time":0})");
    const char* events[] = {"main_menu_loaded", "level_started", "gameplay_started",
                            "level_failed",     "level_started", "level_completed"};
    for (size_t i = 1; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        const Json line = Json::parse(lines[i]);
        EXPECT_EQ(line["event"], events[i - 1]);
        EXPECT_EQ(line.contains("levelId"), line["event"] == "level_started");
        const bool late = i >= 4;
        EXPECT_EQ(line["frame"], late ? 4 : 3);
        EXPECT_DOUBLE_EQ(line["time"].get<double>(), late ? 1.0 : 0.75);
    }
    EXPECT_EQ(Json::parse(lines[2])["levelId"], 7);
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test.
    EXPECT_EQ(lines[2].rfind(R"({"event":"level_started","levelId":7,"frame":3,)", 0), 0u)
        << "keys in a fixed order: event, levelId, frame, time";
}

TEST_F(AnalyticsTest, LinesAreWhatTheJsonWriterMakesOfTheirFieldsAtAnyTime) {
    // The line is put together in fixed storage; its text must stay what the JSON writer makes
    // of the same fields: whole seconds keep their ".0", long fractions all their digits.
    Engine engine;
    DefaultAnalytics::SetOutputFolder(Folder());
    const double steps[] = {0.25, 0.25, 0.5, 0.1, 0.2, 1.0 / 60.0, 1e-7};
    std::vector<std::string> expected;
    for (size_t i = 0; i < std::size(steps); ++i) {
        engine.RunFrame(steps[i]);
        // ordered_json keeps insertion order where plain json sorts its keys, so the fields must
        // be added in the order the file uses.
        nlohmann::ordered_json line = {{"event", "level_started"}};
        // Ids run from -3 to 3, covering negative numbers and zero.
        line["levelId"] = static_cast<int>(i) - 3;
        line["frame"] = Time::FrameCount();
        line["time"] = Time::Now();
        expected.push_back(line.dump());
        DefaultAnalytics::LevelStarted(static_cast<int>(i) - 3);
        // Assigning a new object drops levelId, which this event does not carry.
        line = {{"event", "gameplay_started"}};
        line["frame"] = Time::FrameCount();
        line["time"] = Time::Now();
        expected.push_back(line.dump());
        DefaultAnalytics::GameplayStarted();
    }
    EXPECT_EQ(ReadLines(Folder() / "analytics.jsonl"), expected);
}

TEST_F(AnalyticsTest, EventsReachTheTraceWithOrWithoutAFolder) {
    Trace::SetClock(2, 0.5);
    Trace::BeginCapture();
    DefaultAnalytics::LevelStarted(2);
    DefaultAnalytics::LevelCompleted();
    const std::vector<std::string> lines = Trace::EndCapture();
    // The trace clock outlives the test, so it is put back to zero.
    Trace::SetClock(0, 0.0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              R"({"frame":2,"t":0.5,"event":"analytics","name":"level_started","levelId":2})");
    EXPECT_EQ(lines[1], R"({"frame":2,"t":0.5,"event":"analytics","name":"level_completed"})");
    EXPECT_FALSE(fs::exists(Folder())) << "no folder set: no file";
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsReportedOnceAndTheTraceGoesOn) {
    // A plain file where the folder should be: nothing can be created below it.
    std::ofstream(Folder().string()) << "not a folder";
    LogCapture log;
    DefaultAnalytics::SetOutputFolder(Folder() / "sub");
    Trace::BeginCapture();
    DefaultAnalytics::LevelStarted(1);
    DefaultAnalytics::LevelFailed();
    DefaultAnalytics::LevelStarted(1);
    const std::vector<std::string> lines = Trace::EndCapture();
    // Three events fail to reach the file, yet only one error is logged.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "analytics.jsonl"));
    size_t analytics = 0;
    for (const std::string& line : lines)
        analytics += line.find(R"("event":"analytics")") != std::string::npos;
    EXPECT_EQ(analytics, 3u);
    fs::remove(Folder());
}

}  // namespace
}  // namespace em
