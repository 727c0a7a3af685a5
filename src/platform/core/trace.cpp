#include "platform/core/trace.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/core/json_escape.h"
#include "platform/core/log.h"
#include "platform/core/safe_file.h"

namespace em::Trace {

// Mirrors fileOpen || capturing so that callers can test it without the mutex. It may be briefly
// out of date, which is why WriteLine checks the real state again under the lock.
std::atomic<bool> detail::enabled{false};

namespace {

using Json = nlohmann::ordered_json;

struct TraceState {
    std::mutex mutex;
    std::optional<SafeFile> file;  // while open; reaches its name when closed
    std::filesystem::path filePath;
    bool fileOpen = false;
    bool consoleOpen = false;  // "-": each line to standard output (a browser's console)
    bool fileLost = false;     // a write failed: the file was abandoned and Close says so
    bool capturing = false;
    std::vector<std::string> captured;
    int64_t frame = 0;
    double time = 0.0;
    std::string line;  // reused so a running trace does not allocate a line per event

    void UpdateEnabled() { detail::enabled.store(fileOpen || consoleOpen || capturing); }

    ~TraceState() {
        // Static teardown: whatever still logs after this point must not reach a dead file. A
        // trace never closed is kept as far as it got.
        detail::enabled.store(false);
        if (fileOpen) file->Commit();
    }
};

// A function-local static is built on first use, and C++ makes that initialisation thread-safe, so
// tracing does not depend on the order in which other statics are built.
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
    // 330 bytes hold the widest fixed spelling of a double (1.8e308 with six decimals).
    char buffer[330];
    const char* end = fmt::format_to(buffer, "{:.6f}", value);
    // Trims trailing zeros but keeps one digit after the point, so the value still reads as a
    // float: 0.2 prints as 0.200000 and becomes 0.2, while 20 becomes 20.0.
    while (end[-1] == '0' && end[-2] != '.')
        --end;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    // Negative zero and tiny negatives such as -0.0000001 both end up as -0.0 here. Dropping the
    // sign makes them print the same as positive zero.
    if (text == "-0.0") text.remove_prefix(1);
    out += text;
}

template <class Integer>
void AppendInteger(std::string& out, Integer value) {
    char buffer[24];  // 20 digits and a sign for any 64-bit integer
    const char* end = fmt::format_to(buffer, "{}", value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// A JSON string literal; bytes that are not UTF-8 become U+FFFD instead of throwing.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    AppendJsonEscaped(out, text);
    out += '"';
}

// Recurses through nested objects and arrays without any whitespace, keeping object keys in
// insertion order. The number type decides the spelling: an integer 20 prints as 20, a float 20 as
// 20.0. Reserved names are renamed only at the top level, in FormatLine, so a nested "frame" keeps
// its name.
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
        case Json::value_t::string:
            AppendString(out, value.get_ref<const std::string&>());
            break;
        case Json::value_t::number_float:
            AppendNumber(out, value.get<double>());
            break;
        case Json::value_t::number_integer:
            AppendInteger(out, value.get<int64_t>());
            break;
        case Json::value_t::number_unsigned:
            AppendInteger(out, value.get<uint64_t>());
            break;
        case Json::value_t::boolean:
            out += value.get<bool>() ? "true" : "false";
            break;
        case Json::value_t::null:
            out += "null";
            break;
        default:
            // Types without a case above, such as binary, fall back to the library's own dump; the
            // replace handler keeps it from throwing on invalid UTF-8.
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
    AppendInteger(out, frame);
    out += ",\"t\":";
    AppendNumber(out, time);
    out += ",\"event\":";
    AppendString(out, event);
    if (fields && fields->is_object()) {
        for (const auto& [key, item] : fields->items()) {
            out += ",\"";
            if (IsReservedKey(key)) out += '_';
            AppendJsonEscaped(out, key);
            out += "\":";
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

namespace {
// Closes the open file, if any: false, with `error` set, when it could not be finished (or a
// write had already failed). Called with the mutex held.
bool CloseLocked(TraceState& state, std::string& error) {
    bool ok = true;
    if (state.fileOpen && !state.file->Commit()) {
        error = state.file->Error();
        ok = false;
    }
    if (state.fileLost) ok = false;  // said when it happened
    if (state.consoleOpen) std::fflush(stdout);
    state.consoleOpen = false;
    state.file.reset();
    state.fileOpen = false;
    state.fileLost = false;
    state.UpdateEnabled();
    return ok;
}
}  // namespace

bool Open(const std::filesystem::path& path) {
    TraceState& state = State();
    std::string failure, previous;
    {
        std::lock_guard lock(state.mutex);
        CloseLocked(state, previous);
        std::error_code ec;
        if (path == "-") {
            state.consoleOpen = true;
            state.UpdateEnabled();
            return true;
        }
        if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
        state.file = SafeFile::Create(path, &failure);
        if (state.file) {
            state.fileOpen = true;
            state.filePath = path;
        } else if (ec) {
            failure = ec.message();
        }
        state.UpdateEnabled();
    }
    if (!previous.empty()) Log::Error(fmt::format("Trace file not written: {}", previous));
    if (!failure.empty()) {
        Log::Error(fmt::format("Trace file {} not opened: {}", path.string(), failure));
        return false;
    }
    return true;
}

bool Close() {
    TraceState& state = State();
    std::string error;
    bool ok;
    {
        std::lock_guard lock(state.mutex);
        ok = CloseLocked(state, error);
    }
    if (!error.empty()) Log::Error(fmt::format("Trace file not written: {}", error));
    return ok;
}

void Flush() {
    TraceState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.fileOpen) state.file->Flush();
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
    // A moved-from vector has unspecified contents, so it is cleared explicitly. Without a running
    // capture the result is simply empty.
    state.captured.clear();
    state.capturing = false;
    state.UpdateEnabled();
    return lines;
}

// Stores the stamp even while tracing is off, so the first line after Open or BeginCapture carries
// the latest clock.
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
        if (!state.fileOpen && !state.consoleOpen && !state.capturing)
            return;  // closed between the check and here
        FormatLine(state.line, state.frame, state.time, event, fields);
        if (state.capturing) state.captured.push_back(state.line);  // before the newline
        if (state.consoleOpen) {
            // Whole lines, each at once: a browser's console shows one record per line.
            std::fwrite(state.line.data(), 1, state.line.size(), stdout);
            std::fputc('\n', stdout);
            std::fflush(stdout);
        }
        if (state.fileOpen) {
            state.line += '\n';
            if (!state.file->Write(state.line)) {
                // A full disk: stop writing rather than fail on every line.
                lostFile = state.file->Error();
                state.file.reset();
                state.fileOpen = false;
                state.fileLost = true;
                state.UpdateEnabled();
            }
        }
    }
    if (!lostFile.empty()) {
        Log::Error(fmt::format("Trace file not written: {}; the trace stops here", lostFile));
    }
}

}  // namespace em::Trace
