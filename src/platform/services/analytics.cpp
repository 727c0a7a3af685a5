/*
 * Records game-flow events as JSON lines in a file and as entries in the run trace. The public
 * event calls all go through Record, which writes the trace first and then, under a lock, appends
 * to the file if a folder is set. The file is opened lazily by AppendLine and stays open between
 * events; SetOutputFolder closes it so that the next event opens the new one.
 */
#include "platform/services/analytics.h"

#include <fmt/format.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/runtime.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace em {

namespace {

constexpr const char* kFileName = "analytics.jsonl";

// The mutex guards the other fields; AppendLine does not lock, so its caller must hold it.
struct AnalyticsState {
    std::mutex mutex;
    std::filesystem::path file;  // empty: no folder set
    std::ofstream stream;        // opened on the first event, in append mode
    bool failureReported = false;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Appends one line; returns the reason when it could not.
std::optional<std::string> AppendLine(AnalyticsState& state, const std::string& line) {
    if (!state.stream.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(state.file.parent_path(), ec);
        if (ec) return ec.message();
        // Error bits left by an earlier failure are dropped before the file is opened again.
        state.stream.clear();
        // app: every write goes to the end; the file is never truncated.
        state.stream.open(state.file, std::ios::binary | std::ios::app);
        if (!state.stream.is_open()) return std::string("cannot open for appending");
    }
    state.stream << line << '\n';
    // Flushed at once: a run that is killed keeps every event it reported.
    state.stream.flush();
    if (!state.stream) {
        // Closing sends the next event through the open path again, which is how writing resumes
        // once the disk allows it.
        state.stream.close();
        return std::string("write failed");
    }
    return std::nullopt;
}

// A null levelId leaves that field out of both records.
void Record(const char* event, const int* levelId) {
    int64_t frame = 0;
    double time = 0.0;
    if (Runtime::Exists()) {
        frame = Time::FrameCount();
        time = Time::Now();
    }
    if (Trace::Enabled()) {
        nlohmann::ordered_json fields = {{"name", event}};
        if (levelId) fields["levelId"] = *levelId;
        Trace::Write("analytics", fields);
    }

    AnalyticsState& state = State();
    std::string failure;
    std::string file;
    {
        std::lock_guard lock(state.mutex);
        if (state.file.empty()) return;
        nlohmann::ordered_json line = {{"event", event}};
        if (levelId) line["levelId"] = *levelId;
        line["frame"] = frame;
        line["time"] = time;
        const std::optional<std::string> error = AppendLine(state, line.dump());
        // The flag stays set after a later success, so one folder gives at most one error message
        // until SetOutputFolder clears it.
        if (!error || state.failureReported) return;
        state.failureReported = true;
        failure = *error;
        file = state.file.string();
    }
    Log::Error(
        fmt::format("Analytics file {} could not be written ({}); events go to the trace "
                    "only until it can",
                    file, failure));
}

}  // namespace

void DefaultAnalytics::LevelStarted(int levelId) {
    Record("level_started", &levelId);
}
void DefaultAnalytics::LevelCompleted() {
    Record("level_completed", nullptr);
}
void DefaultAnalytics::LevelFailed() {
    Record("level_failed", nullptr);
}
void DefaultAnalytics::GameplayStarted() {
    Record("gameplay_started", nullptr);
}
void DefaultAnalytics::MainMenuLoaded() {
    Record("main_menu_loaded", nullptr);
}

void DefaultAnalytics::SetOutputFolder(const std::filesystem::path& folder) {
    AnalyticsState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.stream.is_open()) state.stream.close();
    state.file = folder.empty() ? std::filesystem::path{} : folder / kFileName;
    state.failureReported = false;
}

std::filesystem::path DefaultAnalytics::OutputFile() {
    AnalyticsState& state = State();
    std::lock_guard lock(state.mutex);
    return state.file;
}

}  // namespace em
