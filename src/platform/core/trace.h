#pragma once
// The run trace: one JSON object per line for each thing that happened in a run, read by
// headless runs, bots and the determinism test. A line looks like
//   {"frame":12,"t":0.2,"event":"gate","value":20,"action":"ADD"}
// with frame, t and event always first and the fields after them in the order they were given.
// Floating-point values are printed with a fixed six decimals (trailing zeros trimmed), so two
// runs that compute the same values give the same bytes whatever the formatting library does.
//
// The trace is process-wide: there is one run per process. It is off until Open() or
// BeginCapture(); while off, Write() is one relaxed atomic load and a branch. Build costly
// fields only inside `if (Trace::Enabled())`.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace em::Trace {

namespace detail {
/// True while a file is open or a capture runs; read on every Write.
extern std::atomic<bool> enabled;
/// Formats and writes one line; only called while enabled.
void WriteLine(std::string_view event, const nlohmann::ordered_json* fields);
}  // namespace detail

/// Starts writing lines for `path` (parent folders are created). They go to "<path>.part" and
/// replace `path` when the trace is closed, so a trace is whole or not there (a SafeFile: a
/// folder, a device or a pipe at `path` is refused). Closes a file opened earlier. Returns false
/// and logs an error when the file cannot be made. "-" writes each line to standard output as
/// it happens instead (in a browser: one console line per record).
bool Open(const std::filesystem::path& path);
/// Finishes the file (synced, renamed over its name); the in-memory capture, if any, keeps
/// running. False, with an error logged, when the trace could not be written whole: a write
/// failed during the run (said then) or finishing it failed (said now). True without a file.
bool Close();
/// Pushes buffered lines to the operating system, for a run that may be killed.
void Flush();

/// Starts keeping lines in memory (alongside the file, if one is open). Restarting drops the
/// lines kept so far.
void BeginCapture();
/// Stops the in-memory capture and returns its lines (no trailing newline), oldest first.
std::vector<std::string> EndCapture();

/// True while lines are written anywhere.
inline bool Enabled() {
    return detail::enabled.load(std::memory_order_relaxed);
}

/// Stamps the following lines: `frame` counts from 0 at the run's start, `gameTime` is the
/// scaled game time in seconds. The engine calls this once per frame.
void SetClock(int64_t frame, double gameTime);

/// Writes {"frame":F,"t":T,"event":event}.
inline void Write(std::string_view event) {
    if (Enabled()) detail::WriteLine(event, nullptr);
}
/// Writes {"frame":F,"t":T,"event":event,...fields}. `fields` should be an object; its keys
/// follow in their order (an nlohmann::json converts, with its keys sorted). Any other value is
/// written under "value". A field named frame, t or event is written as _frame, _t, _event so
/// the line never holds a key twice. Strings that are not UTF-8 have the bad bytes replaced.
inline void Write(std::string_view event, const nlohmann::ordered_json& fields) {
    if (Enabled()) detail::WriteLine(event, &fields);
}

}  // namespace em::Trace
