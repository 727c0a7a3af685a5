/*
 * Sends each log record to three places: the live captures, the console and, for warnings and
 * errors, the run trace. Log::Write hands the record to the captures first, then compares it with
 * the previous one and only counts it if it is the same. Otherwise it writes the held count and
 * then the new record through WriteOut. One process-wide state, guarded by its mutex, holds the
 * capture list, the quiet count and the last record; console and trace output happens after that
 * mutex is released.
 */
#include "platform/core/log.h"

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/core/object.h"
#include "platform/core/trace.h"

namespace em {

namespace {

// The mutex guards the capture list, the counters, the last record and the records inside each
// capture. The console pointer is set once in the constructor and only read afterwards, and its
// sink does its own locking.
struct LogState {
    std::mutex mutex;
    // Plain pointers, not owned: a capture adds itself in its constructor and removes itself in
    // its destructor.
    std::vector<LogCapture*> captures;  // live captures, in the order they began
    int quietCaptures = 0;              // live captures that asked for a quiet console
    std::shared_ptr<spdlog::logger> console;
    // The last record written out, and how many times it has come again since.
    LogLevel lastLevel = LogLevel::Info;
    std::string lastMessage;
    std::string lastContext;
    int64_t repeats = 0;
    bool haveLast = false;

    LogState() {
        // Standard error, so a headless run can print its trace on standard output untouched.
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        console = std::make_shared<spdlog::logger>("em", std::move(sink));
        console->set_pattern("[%H:%M:%S.%e] %^%l%$: %v");
        console->set_level(spdlog::level::info);
    }
};

// Never destroyed: objects torn down at exit may still log from their destructors.
LogState& State() {
    // The initialiser of a local static runs once even when several threads log first at the same
    // time, so the exit handler is registered once.
    static LogState* state = [] {
        auto* made = new LogState();
        std::atexit(Log::FlushRepeats);  // the count of a run of repeats the program ended in
        return made;
    }();
    return *state;
}

spdlog::level::level_enum ToSpdlog(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return spdlog::level::info;
        case LogLevel::Warning:
            return spdlog::level::warn;
        case LogLevel::Error:
            return spdlog::level::err;
    }
    // Reached only by a value outside the enum, which is then treated as an error.
    return spdlog::level::err;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "error";
}

// -------------------------------------------------------------------------------------------
// Log
// -------------------------------------------------------------------------------------------

void Log::Info(std::string_view message, const Object* context) {
    Write(LogLevel::Info, message, context);
}

void Log::Warning(std::string_view message, const Object* context) {
    Write(LogLevel::Warning, message, context);
}

void Log::Error(std::string_view message, const Object* context) {
    Write(LogLevel::Error, message, context);
}

namespace {

// Call this without holding the state's mutex: that mutex is not recursive, so a log call made
// from in here would deadlock. Quiet silences the console alone; the trace part below still runs.
void WriteOut(LogLevel level, std::string_view message, const std::string& contextText,
              bool quiet) {
    LogState& state = State();
    if (!quiet) {
        if (contextText.empty()) {
            // The message is passed as an argument, not as the format string, so braces in it are
            // printed as they are.
            state.console->log(ToSpdlog(level), "{}", message);
        } else {
            state.console->log(ToSpdlog(level), "{} [{}]", message, contextText);
        }
    }
    if (level != LogLevel::Info && Trace::Enabled()) {
        nlohmann::ordered_json fields = nlohmann::ordered_json::object();
        fields["level"] = std::string(ToString(level));
        fields["message"] = std::string(message);
        if (!contextText.empty()) fields["context"] = contextText;
        Trace::Write("log", fields);
    }
}

std::string RepeatCount(int64_t repeats) {
    return fmt::format("(the message above came {} more time{})", repeats, repeats == 1 ? "" : "s");
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message, const Object* context) {
    // The object is turned into text before the lock is taken, and only the text is kept. Repeats
    // are therefore judged by description: two objects described alike count as the same one.
    const std::string contextText = context ? DescribeForLog(context) : std::string();
    LogState& state = State();
    bool quiet = false;
    int64_t heldBack = 0;
    LogLevel heldLevel = LogLevel::Info;
    {
        std::lock_guard lock(state.mutex);
        // Captures are served before the repeat test, so their counts include the repeats that the
        // console and trace leave out.
        for (LogCapture* capture : state.captures) {
            capture->records_.push_back(LogRecord{level, std::string(message), contextText});
        }
        quiet = state.quietCaptures > 0;
        if (state.haveLast && level == state.lastLevel && message == state.lastMessage &&
            contextText == state.lastContext) {
            // The same error three times in a row writes the first and leaves repeats at 2; the
            // next different record then puts out "(the message above came 2 more times)" before
            // itself.
            ++state.repeats;
            return;
        }
        // Taking the count and resetting it in one locked step means a given run of repeats is
        // reported once, even when FlushRepeats runs on another thread.
        heldBack = std::exchange(state.repeats, 0);
        heldLevel = state.lastLevel;
        state.lastLevel = level;
        state.lastMessage = message;
        state.lastContext = contextText;
        state.haveLast = true;
    }
    // The count goes out at the level of the record it refers to, so repeats of a warning or error
    // reach the trace too.
    if (heldBack > 0) WriteOut(heldLevel, RepeatCount(heldBack), {}, quiet);
    WriteOut(level, message, contextText, quiet);
}

void Log::FlushRepeats() {
    LogState& state = State();
    int64_t heldBack = 0;
    LogLevel heldLevel = LogLevel::Info;
    bool quiet = false;
    {
        std::lock_guard lock(state.mutex);
        heldBack = std::exchange(state.repeats, 0);
        heldLevel = state.lastLevel;
        quiet = state.quietCaptures > 0;
        state.haveLast = false;  // the next record is written out even when it is the same again
    }
    if (heldBack > 0) WriteOut(heldLevel, RepeatCount(heldBack), {}, quiet);
}

// -------------------------------------------------------------------------------------------
// LogCapture
// -------------------------------------------------------------------------------------------

LogCapture::LogCapture(bool quietConsole) : quietConsole_(quietConsole) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Registering under the mutex means that a Write on another thread sees this capture either
    // fully listed or not at all.
    state.captures.push_back(this);
    if (quietConsole_) ++state.quietCaptures;
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    // Removal is by address, not from the end, which is what lets captures end in any order. Quiet
    // is a count for the same reason: with two quiet captures alive, the console stays silent
    // until both are gone.
    std::erase(state.captures, this);
    if (quietConsole_) --state.quietCaptures;
}

std::vector<LogRecord> LogCapture::Records() const {
    std::lock_guard lock(State().mutex);
    // The copy is made before the guard unlocks, so the caller can walk it while other threads go
    // on logging.
    return records_;
}

bool LogCapture::Contains(LogLevel level, std::string_view substring) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(records_.begin(), records_.end(), [&](const LogRecord& r) {
        // An empty substring is found in any text, so it matches whenever a record of that level
        // exists.
        return r.level == level && (r.message.find(substring) != std::string::npos ||
                                    r.context.find(substring) != std::string::npos);
    });
}

std::size_t LogCapture::Count(LogLevel level) const {
    std::lock_guard lock(State().mutex);
    return static_cast<std::size_t>(std::count_if(
        records_.begin(), records_.end(), [&](const LogRecord& r) { return r.level == level; }));
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    records_.clear();
}

}  // namespace em
