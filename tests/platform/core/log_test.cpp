/*
 * Checks logging from three sides: the records a LogCapture keeps, the line printed to stderr and
 * the JSON events in a trace capture. A capture holds only what is logged while it lives, so it is
 * made before the calls it has to see. The trace clock and the run of repeated records outlive a
 * single test, so the tests that use them put the clock back to zero, and the repeat test flushes
 * at both ends.
 */
#include "platform/core/log.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/trace.h"

namespace em {
namespace {

// A fixed name, so a test can look for the object's name in a record's context text.
struct NamedThing : Object {
    std::string_view Name() const override { return "Left/Gate"; }
};

TEST(Log, RecordKeepsLevelMessageAndContextDescription) {
    NamedThing gate;
    LogCapture capture;
    Log::Info("plain line");
    Log::Warning("value is not finite", &gate);
    Log::Error("save lost");

    const auto records = capture.Records();
    // ASSERT rather than EXPECT, because the lines below index three records and would read past
    // the end of a shorter list.
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, LogLevel::Info);
    EXPECT_EQ(records[0].context, "");
    EXPECT_EQ(records[1].level, LogLevel::Warning);
    EXPECT_EQ(records[1].message, "value is not finite");
    EXPECT_EQ(records[1].context, DescribeForLog(&gate));
    EXPECT_EQ(records[2].level, LogLevel::Error);

    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "not finite"));
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Left/Gate"));  // context text is searched
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "not finite"));  // level must match
    EXPECT_EQ(capture.Count(LogLevel::Info), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
}

TEST(Log, NestedCapturesEachSeeTheirOwnLifetimeAndMayEndInAnyOrder) {
    auto outer = std::make_unique<LogCapture>();
    Log::Warning("one");
    auto inner = std::make_unique<LogCapture>();
    Log::Warning("two");
    outer.reset();  // ends before the capture made after it
    Log::Warning("three");

    // "one" was logged before inner was made; "two" and "three" give the count of 2 below.
    EXPECT_FALSE(inner->Contains(LogLevel::Warning, "one"));
    EXPECT_TRUE(inner->Contains(LogLevel::Warning, "two"));
    EXPECT_TRUE(inner->Contains(LogLevel::Warning, "three"));
    EXPECT_EQ(inner->Count(LogLevel::Warning), 2u);

    inner.reset();
    LogCapture later;
    Log::Warning("four");
    EXPECT_EQ(later.Count(LogLevel::Warning), 1u);
}

TEST(Log, ConsoleLineCarriesContextUnlessAQuietCaptureLives) {
    NamedThing gate;
    {
        LogCapture loud(/*quietConsole=*/false);
        testing::internal::CaptureStderr();
        Log::Warning("gate value clamped", &gate);
        // This also ends the redirection of stderr, which must happen before the next block starts
        // another one.
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_NE(printed.find("warning"), std::string::npos) << printed;
        EXPECT_NE(printed.find("gate value clamped [" + DescribeForLog(&gate) + "]"),
                  std::string::npos)
            << printed;
    }
    {
        LogCapture loud(/*quietConsole=*/false);
        LogCapture quiet;  // one quiet capture silences the console for everyone
        testing::internal::CaptureStderr();
        Log::Error("hidden");
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_TRUE(loud.Contains(LogLevel::Error, "hidden"));
    }
}

TEST(Log, WarningsAndErrorsGoIntoTheTraceButInfoDoesNot) {
    NamedThing gate;
    LogCapture capture;
    // Both values appear in every traced line, as "frame":4 and "t":0.25.
    Trace::SetClock(4, 0.25);
    Trace::BeginCapture();
    Log::Info("not traced");
    Log::Warning("clamped");
    Log::Error("lost \"save\"", &gate);
    const auto lines = Trace::EndCapture();
    Trace::SetClock(0, 0.0);

    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0],
              R"({"frame":4,"t":0.25,"event":"log","level":"warning","message":"clamped"})");
    // Quotes in the message come out escaped, and the "context" member is there only because an
    // object was passed; the line above has none.
    EXPECT_EQ(lines[1], R"({"frame":4,"t":0.25,"event":"log","level":"error",)"
                        R"("message":"lost \"save\"","context":")" +
                            DescribeForLog(&gate) + "\"}");
}

// An error made every physics step is written once, then its count when something else comes
// (or at FlushRepeats); tests still see every record.
TEST(Log, ARunOfTheSameRecordIsWrittenOnceWithItsCount) {
    NamedThing gate;
    LogCapture capture;
    // Ends any run an earlier test left open, so that its count is not written into this trace.
    Log::FlushRepeats();
    Trace::SetClock(1, 0.0);
    Trace::BeginCapture();
    // The first of the five is written at once and the other four are only counted; that count
    // comes out when the next, different record arrives.
    for (int i = 0; i < 5; ++i)
        Log::Error("contact at infinity", &gate);
    Log::Error("contact at infinity");  // another object: another record
    Log::Warning("next");
    Log::Warning("next");
    Log::FlushRepeats();
    Log::Warning("next");  // after a flush the same record is written again
    const auto lines = Trace::EndCapture();
    Trace::SetClock(0, 0.0);
    Log::FlushRepeats();

    // The capture is not thinned out: 5 records with the gate and 1 without make 6, although the
    // trace holds only two such lines.
    EXPECT_EQ(capture.Count(LogLevel::Error), 6u);
    std::vector<std::string> messages;
    for (const std::string& line : lines)
        messages.push_back(nlohmann::json::parse(line)["message"].get<std::string>());
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "contact at infinity", "(the message above came 4 more times)",
                  "contact at infinity", "next", "(the message above came 1 more time)", "next"}));
}

}  // namespace
}  // namespace em
