/*
 * Pins down the exact text of trace lines and where they go. Most tests set the clock, capture
 * lines in memory and compare them with literal JSON, so a change in key order, rounding or
 * escaping shows up as a failure. Others check that nothing is kept while neither a file nor a
 * capture is active, that both receive identical lines, and that a failed open is logged. Trace
 * state is shared by the whole process, so the fixture resets it after each test.
 */
#include "platform/core/trace.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/log.h"

namespace em {
namespace {

namespace fs = std::filesystem;
using OJson = nlohmann::ordered_json;

// The trace is process-wide: every test leaves it closed, uncaptured and at frame 0.
class TraceTest : public testing::Test {
  protected:
    void TearDown() override {
        Trace::Close();
        Trace::EndCapture();
        Trace::SetClock(0, 0.0);
        // The error code overload keeps a failed cleanup from throwing out of the teardown.
        std::error_code ec;
        if (!folder_.empty()) fs::remove_all(folder_, ec);
    }

    // Creates the folder on first use, so tests that write no files leave nothing on disk. The
    // test name and process id keep parallel runs apart, and leftovers under the same name are
    // removed first.
    fs::path Folder() {
        if (folder_.empty()) {
            const auto* info = testing::UnitTest::GetInstance()->current_test_info();
            folder_ = fs::temp_directory_path() /
                      ("em-trace-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
            fs::remove_all(folder_);
            fs::create_directories(folder_);
        }
        return folder_;
    }

    // Starting a capture drops lines kept before, so the result holds just what this one Write
    // produced.
    static std::vector<std::string> CaptureOne(std::string_view event, const OJson& fields) {
        Trace::BeginCapture();
        Trace::Write(event, fields);
        return Trace::EndCapture();
    }

  private:
    fs::path folder_;
};

TEST_F(TraceTest, LineStartsWithFrameTimeEventThenFieldsInTheirOrder) {
    Trace::SetClock(12, 0.2);
    Trace::BeginCapture();
    Trace::Write("start");
    // The ordered JSON type keeps insertion order, so "value" stays ahead of "action"; a sorting
    // type would swap them.
    Trace::Write("gate", {{"value", 20}, {"action", "ADD"}});
    const auto lines = Trace::EndCapture();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], R"({"frame":12,"t":0.2,"event":"start"})");
    EXPECT_EQ(lines[1], R"({"frame":12,"t":0.2,"event":"gate","value":20,"action":"ADD"})");
}

TEST_F(TraceTest, ValuesAreWrittenWithAStableSpelling) {
    struct Case {
        const char* name;
        OJson fields;
        const char* expectedTail;  // what follows "event":"e"
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Floats are rounded to six decimals and then lose trailing zeros, except for one after the
    // point. So 1/60 becomes 0.016667, 0.1f loses its widening error and becomes 0.1, and -1e-9
    // rounds to 0.0 without a minus sign.
    const Case cases[] = {
        {"six decimals", {{"x", 1.0 / 60.0}}, R"(,"x":0.016667})"},
        {"whole float keeps a fraction", {{"x", 2.0}}, R"(,"x":2.0})"},
        {"float widened from float", {{"x", 0.1f}}, R"(,"x":0.1})"},
        {"tiny negative is zero", {{"x", -1e-9}}, R"(,"x":0.0})"},
        {"not finite is null", {{"x", nan}, {"y", INFINITY}}, R"(,"x":null,"y":null})"},
        {"ints stay ints", {{"x", -7}, {"y", 4000000000u}}, R"(,"x":-7,"y":4000000000})"},
        {"nested floats",
         {{"p", {1.5, -0.25}}, {"o", {{"k", 3.0}}}},
         R"(,"p":[1.5,-0.25],"o":{"k":3.0}})"},
        {"reserved names renamed",
         {{"frame", 1}, {"t", 2}, {"event", "x"}},
         R"(,"_frame":1,"_t":2,"_event":"x"})"},
        {"non-object under value", OJson(5), R"(,"value":5})"},
        {"null adds nothing", OJson(), "}"},
        {"bad UTF-8 replaced", {{"s", "a\xff"}}, ",\"s\":\"a\xef\xbf\xbd\"}"},
        {"escapes", {{"s", "q\"\\\n\t\x01"}}, R"(,"s":"q\"\\\n\t\u0001"})"},
        {"UTF-8 kept",
         {{"s", "\xc3\xa9\xe2\x9b\x8f\xf0\x9f\x92\x8e"}},
         ",\"s\":\"\xc3\xa9\xe2\x9b\x8f\xf0\x9f\x92\x8e\"}"},
        // Overlong "/", a UTF-16 surrogate, a sequence cut short: each bad byte is replaced.
        {"not UTF-8 replaced byte by byte",
         {{"s", "\xc0\xaf|\xed\xa0\x80|\xe2\x9b"}},
         ",\"s\":\"\xef\xbf\xbd\xef\xbf\xbd|\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd|"
         "\xef\xbf\xbd\xef\xbf\xbd\"}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = CaptureOne("e", c.fields);
        ASSERT_EQ(lines.size(), 1u);
        // This test sets no clock, so the prefix relies on the frame 0 and time 0 that the fixture
        // restores.
        EXPECT_EQ(lines[0], std::string(R"({"frame":0,"t":0.0,"event":"e")") + c.expectedTail);
    }
}

TEST_F(TraceTest, SortedJsonFieldsConvertAndTimeIsFixedPrecision) {
    Trace::SetClock(3, 1.0 / 3.0);
    // The plain json type sorts its keys, so "a" comes out before "b" although it was added
    // second.
    nlohmann::json sorted = {{"b", 1}, {"a", 2}};
    const auto lines = CaptureOne("e", sorted);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], R"({"frame":3,"t":0.333333,"event":"e","a":2,"b":1})");
}

TEST_F(TraceTest, NothingIsKeptWhileDisabled) {
    EXPECT_FALSE(Trace::Enabled());
    // Neither a file nor a capture is active yet, so this line must not turn up in the capture
    // started next.
    Trace::Write("lost");
    Trace::BeginCapture();
    EXPECT_TRUE(Trace::Enabled());
    Trace::Write("kept");
    Trace::BeginCapture();  // a restart drops what was kept
    Trace::Write("after restart");
    const auto lines = Trace::EndCapture();
    EXPECT_FALSE(Trace::Enabled());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("after restart"), std::string::npos);
}

TEST_F(TraceTest, FileGetsTheSameLinesAsTheCapture) {
    const fs::path path = Folder() / "runs" / "trace.jsonl";  // parent folder is created
    ASSERT_TRUE(Trace::Open(path));
    // From here file and capture are both active, and one Write feeds the two of them.
    Trace::BeginCapture();
    for (int frame = 0; frame < 3; ++frame) {
        Trace::SetClock(frame, frame / 60.0);
        // The field shares its name with a built-in key, so it is written as "_frame" beside the
        // real one.
        Trace::Write("tick", {{"frame", frame}});
    }
    const auto captured = Trace::EndCapture();
    Trace::Write("after capture");  // the file keeps going
    // The file is read after closing, so the check does not depend on when lines are flushed.
    Trace::Close();
    Trace::Write("after close");

    // Binary mode leaves line endings untranslated for the exact comparison.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::string expected;
    for (const auto& line : captured)
        expected += line + "\n";
    expected += R"({"frame":2,"t":0.033333,"event":"after capture"})"
                "\n";
    EXPECT_EQ(text.str(), expected);
}

TEST_F(TraceTest, OpenFailureIsLoggedAndLeavesTheTraceOff) {
    const fs::path blocker = Folder() / "not-a-folder";
    // The temporary stream closes at the end of this statement, leaving a regular file where Open
    // needs a folder.
    std::ofstream(blocker) << "x";
    LogCapture capture;
    EXPECT_FALSE(Trace::Open(blocker / "trace.jsonl"));
    EXPECT_FALSE(Trace::Enabled());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "not-a-folder"));
}

}  // namespace
}  // namespace em
