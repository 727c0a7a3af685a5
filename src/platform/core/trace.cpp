#include "platform/core/trace.h"

#include <fmt/format.h>

#include <cmath>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/log.h"

namespace em::Trace {

std::atomic<bool> detail::enabled{false};

namespace {

using Json = nlohmann::ordered_json;

struct TraceState {
    std::mutex mutex;
    std::ofstream file;
    std::filesystem::path filePath;
    bool fileOpen = false;
    bool capturing = false;
    std::vector<std::string> captured;
    int64_t frame = 0;
    double time = 0.0;
    std::string line;  // reused so a running trace does not allocate a line per event

    void UpdateEnabled() { detail::enabled.store(fileOpen || capturing); }

    ~TraceState() {
        // Static teardown: whatever still logs after this point must not reach a dead stream.
        detail::enabled.store(false);
        if (fileOpen) file.flush();
    }
};

TraceState& State() {
    static TraceState state;
    return state;
}

// -------------------------------------------------------------------------------------------
// Line formatting
// -------------------------------------------------------------------------------------------

// Six decimals is a microsecond of game time and a micrometre of track: finer than anything
// the game can see, coarse enough that equal runs print equal bytes.
void AppendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out += "null";  // JSON has no NaN or infinity
        return;
    }
    std::string text = fmt::format("{:.6f}", value);
    while (text.size() > 2 && text.back() == '0' && text[text.size() - 2] != '.')
        text.pop_back();
    if (text == "-0.0") text = "0.0";
    out += text;
}

void AppendString(std::string& out, std::string_view text) {
    out += Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

void AppendValue(std::string& out, const Json& value) {
    switch (value.type()) {
        case Json::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, item] : value.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendValue(out, item);
            }
            out += '}';
            break;
        }
        case Json::value_t::array: {
            out += '[';
            bool first = true;
            for (const Json& item : value) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, item);
            }
            out += ']';
            break;
        }
        case Json::value_t::number_float:
            AppendNumber(out, value.get<double>());
            break;
        default:
            out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
            break;
    }
}

bool IsReservedKey(std::string_view key) {
    return key == "frame" || key == "t" || key == "event";
}

void FormatLine(std::string& out, int64_t frame, double time, std::string_view event,
                const Json* fields) {
    out.clear();
    out += "{\"frame\":";
    out += fmt::format("{}", frame);
    out += ",\"t\":";
    AppendNumber(out, time);
    out += ",\"event\":";
    AppendString(out, event);
    if (fields && fields->is_object()) {
        for (const auto& [key, item] : fields->items()) {
            out += ',';
            AppendString(out, IsReservedKey(key) ? "_" + key : key);
            out += ':';
            AppendValue(out, item);
        }
    } else if (fields && !fields->is_null()) {
        out += ",\"value\":";
        AppendValue(out, *fields);
    }
    out += '}';
}

}  // namespace

// -------------------------------------------------------------------------------------------
// Trace
// -------------------------------------------------------------------------------------------

bool Open(const std::filesystem::path& path) {
    TraceState& state = State();
    std::string failure;
    {
        std::lock_guard lock(state.mutex);
        if (state.fileOpen) state.file.close();
        state.fileOpen = false;
        std::error_code ec;
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        state.file.clear();
        state.file.open(path, std::ios::binary | std::ios::trunc);
        if (state.file.is_open()) {
            state.fileOpen = true;
            state.filePath = path;
        } else {
            failure = ec ? ec.message() : "cannot open for writing";
        }
        state.UpdateEnabled();
    }
    if (!failure.empty()) {
        Log::Error(fmt::format("Trace file {} not opened: {}", path.string(), failure));
        return false;
    }
    return true;
}

void Close() {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.fileOpen) state.file.close();
    state.fileOpen = false;
    state.UpdateEnabled();
}

void Flush() {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.fileOpen) state.file.flush();
}

void BeginCapture() {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    state.captured.clear();
    state.capturing = true;
    state.UpdateEnabled();
}

std::vector<std::string> EndCapture() {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    std::vector<std::string> lines = std::move(state.captured);
    state.captured.clear();
    state.capturing = false;
    state.UpdateEnabled();
    return lines;
}

void SetClock(int64_t frame, double gameTime) {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    state.frame = frame;
    state.time = gameTime;
}

void detail::WriteLine(std::string_view event, const nlohmann::ordered_json* fields) {
    TraceState& state = State();
    std::string lostFile;
    {
        std::lock_guard lock(state.mutex);
        if (!state.fileOpen && !state.capturing) return;  // closed between the check and here
        FormatLine(state.line, state.frame, state.time, event, fields);
        if (state.capturing) state.captured.push_back(state.line);
        if (state.fileOpen) {
            state.file << state.line << '\n';
            if (!state.file) {
                // A full disk: stop writing rather than fail on every line.
                state.file.close();
                state.fileOpen = false;
                state.UpdateEnabled();
                lostFile = state.filePath.string();
            }
        }
    }
    if (!lostFile.empty()) {
        Log::Error(
            fmt::format("Trace file {} could not be written; the trace stops here", lostFile));
    }
}

}  // namespace em::Trace
