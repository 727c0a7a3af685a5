#include "platform/core/trace.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>

#include "platform/core/log.h"
#include "platform/core/safe_file.h"

namespace em::Trace {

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
    while (end[-1] == '0' && end[-2] != '.')
        --end;
    std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
    if (text == "-0.0") text.remove_prefix(1);
    out += text;
}

template <class Integer>
void AppendInteger(std::string& out, Integer value) {
    char buffer[24];  // 20 digits and a sign for any 64-bit integer
    const char* end = fmt::format_to(buffer, "{}", value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// Length of the well-formed UTF-8 sequence starting at text[i] (RFC 3629: no overlong forms,
// no surrogates, nothing above U+10FFFF), or 0 when the byte there starts none.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) {
        return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u;
    };
    const auto continuation = [&](std::size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        return byte(k) >= lo && byte(k) <= hi;
    };
    const unsigned lead = byte(0);
    if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
    if (lead == 0xE0) return continuation(1, 0xA0) && continuation(2) ? 3 : 0;
    if (lead == 0xED) return continuation(1, 0x80, 0x9F) && continuation(2) ? 3 : 0;
    if (lead >= 0xE1 && lead <= 0xEF) return continuation(1) && continuation(2) ? 3 : 0;
    if (lead == 0xF0) return continuation(1, 0x90) && continuation(2) && continuation(3) ? 4 : 0;
    if (lead >= 0xF1 && lead <= 0xF3) {
        return continuation(1) && continuation(2) && continuation(3) ? 4 : 0;
    }
    if (lead == 0xF4)
        return continuation(1, 0x80, 0x8F) && continuation(2) && continuation(3) ? 4 : 0;
    return 0;
}

// A JSON string literal. Hand-written rather than through nlohmann's dump, which allocates
// twice per string; bytes that are not UTF-8 become U+FFFD instead of throwing.
void AppendString(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t plain = i;
        while (plain < text.size()) {
            const auto c = static_cast<unsigned char>(text[plain]);
            if (c < 0x20 || c >= 0x80 || c == '"' || c == '\\') break;
            ++plain;
        }
        out.append(text, i, plain - i);
        i = plain;
        if (i == text.size()) break;

        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                out += "\xEF\xBF\xBD";
                ++i;
            } else {
                out.append(text, i, length);
                i += length;
            }
            continue;
        }
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
                break;
        }
        ++i;
    }
    out += '"';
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
