#pragma once
// Logging for engine and game code. Lines go to standard error (standard output is kept free
// for the headless run's trace), warnings and errors also go into the run trace, and tests can
// capture every record in memory.
//
// Callers format their own message (fmt::format) and pass the object the line is about, so a
// line reads "Gate value is not finite [Left/Gate (Gate)]".

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace em {

class Object;

/// Severity of one log record. Info is not traced; Warning and Error are.
enum class LogLevel { Info, Warning, Error };

/// "info", "warning" or "error": the spelling used in the console and in the trace.
std::string_view ToString(LogLevel level);

/// One record as a LogCapture keeps it. `context` is DescribeForLog of the context object, or
/// empty when the line was about no object.
struct LogRecord {
    LogLevel level = LogLevel::Info;
    std::string message;
    std::string context;
};

namespace Log {
/// Something worth knowing, not a problem. `context` may be nullptr; it is read only during
/// the call (its description is copied).
void Info(std::string_view message, const Object* context = nullptr);
/// A problem the game recovered from (a default was used, a value was rejected).
void Warning(std::string_view message, const Object* context = nullptr);
/// A failure that lost something (a save not written, content not loaded).
void Error(std::string_view message, const Object* context = nullptr);
/// Writes one record at `level`; Info/Warning/Error forward here. A record the same as the one
/// before it (level, message and object) reaches every capture but not the console or the
/// trace: the run of repeats is written once, as a count, when a different record comes, at
/// FlushRepeats, or when the program ends, so an error made every physics step is one line.
void Write(LogLevel level, std::string_view message, const Object* context = nullptr);
/// Writes the count of the repeats held back so far, if any.
void FlushRepeats();
}  // namespace Log

/// While alive, every record logged from any thread is also kept in this object. Captures
/// nest: each live capture sees every record made during its life, and they may end in any
/// order. Meant for tests; not copyable or movable because the logger holds its address.
class LogCapture {
  public:
    /// `quietConsole`: while this capture lives, nothing is printed to the console (records
    /// still reach the trace and every capture).
    explicit LogCapture(bool quietConsole = true);
    /// Stops capturing; records made afterwards are not kept here.
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    /// Copy of the records seen so far, oldest first.
    std::vector<LogRecord> Records() const;
    /// True when a record of `level` has `substring` in its message or its context text.
    bool Contains(LogLevel level, std::string_view substring) const;
    /// Number of records of `level` seen so far.
    std::size_t Count(LogLevel level) const;
    /// Forgets the records seen so far; the capture stays active.
    void Clear();

  private:
    friend void Log::Write(LogLevel, std::string_view, const Object*);
    bool quietConsole_;               ///< counted by the logger while this capture lives
    std::vector<LogRecord> records_;  ///< appended by Log::Write under the logger's mutex
};

}  // namespace em
