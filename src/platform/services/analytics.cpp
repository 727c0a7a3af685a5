#include "platform/services/analytics.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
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

// Appends one line of `size` characters; returns the reason when it could not.
std::optional<std::string> AppendLine(AnalyticsState& state, const char* line, size_t size) {
    if (!state.stream.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(state.file.parent_path(), ec);
        if (ec) return ec.message();
        state.stream.clear();
        // app: every write goes to the end; the file is never truncated.
        state.stream.open(state.file, std::ios::binary | std::ios::app);
        if (!state.stream.is_open()) return std::string("cannot open for appending");
    }
    state.stream.write(line, static_cast<std::streamsize>(size));
    state.stream.put('\n');
    // Flushed at once: a run that is killed keeps every event it reported.
    state.stream.flush();
    if (!state.stream) {
        state.stream.close();
        return std::string("write failed");
    }
    return std::nullopt;
}

// One event's line, written into fixed storage so that an event in the middle of play costs
// no heap allocation. The text is what the JSON writer makes of
// {"event", "levelId"?, "frame", "time"}: event names are plain identifiers (nothing to escape)
// and the time goes through the JSON writer's own shortest round-trip form.
struct EventLine {
    char text[192];
    size_t size = 0;

    void Append(std::string_view part) {
        const size_t n = std::min(part.size(), sizeof(text) - size);
        std::memcpy(text + size, part.data(), n);
        size += n;
    }
    void AppendInt(int64_t value) {
        char number[24];
        const auto r = std::to_chars(number, number + sizeof(number), value);
        Append(std::string_view(number, static_cast<size_t>(r.ptr - number)));
    }
};

EventLine FormatLine(const char* event, const int* levelId, int64_t frame, double time) {
    EventLine out;
    out.Append(R"({"event":")");
    out.Append(event);
    out.Append("\"");
    if (levelId) {
        out.Append(R"(,"levelId":)");
        out.AppendInt(*levelId);
    }
    out.Append(R"(,"frame":)");
    out.AppendInt(frame);
    out.Append(R"(,"time":)");
    if (std::isfinite(time)) {
        char number[64];
        const char* last = ::nlohmann::detail::to_chars(number, number + sizeof(number), time);
        out.Append(std::string_view(number, static_cast<size_t>(last - number)));
    } else {
        out.Append("null");
    }
    out.Append("}");
    return out;
}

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
        const EventLine line = FormatLine(event, levelId, frame, time);
        const std::optional<std::string> error = AppendLine(state, line.text, line.size);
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
