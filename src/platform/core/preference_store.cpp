#include "platform/core/preference_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "platform/core/bit_cast.h"
#include "platform/core/browser_storage.h"
#include "platform/core/log.h"

namespace em {

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

// -------------------------------------------------------------------------------------------
// Small file helpers (POSIX: fsync has no standard C++ spelling)
// -------------------------------------------------------------------------------------------

std::string ErrnoText() {
    return std::strerror(errno);
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

fs::path FolderOf(const fs::path& file) {
    return file.has_parent_path() ? file.parent_path() : fs::path(".");
}

// Empty string on success, otherwise what went wrong.
std::string ReadWholeFile(const fs::path& file, std::string& text) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ErrnoText();
    text.clear();
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string error = ErrnoText();
            ::close(fd);
            return error;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return {};
}

// Writes `text` to `file` and syncs it to the disk. Empty string on success.
std::string WriteAndSync(const fs::path& file, std::string_view text) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fmt::format("cannot create {}: {}", file.string(), ErrnoText());
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::string error =
                fmt::format("cannot write {}: {}", file.string(), ErrnoText());
            ::close(fd);
            return error;
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        const std::string error = fmt::format("cannot sync {}: {}", file.string(), ErrnoText());
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) return fmt::format("cannot close {}: {}", file.string(), ErrnoText());
    return {};
}

// Makes a rename inside `folder` durable. Empty string on success.
std::string SyncFolder(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
    // In a browser the folder is in memory: the page copies it to its own storage.
    (void)folder;
    PersistSavedFiles();
    return {};
#endif
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoText();
    const int result = ::fsync(fd);
    const std::string error = result == 0 ? std::string() : ErrnoText();
    ::close(fd);
    return error;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// -------------------------------------------------------------------------------------------
// Text helpers
// -------------------------------------------------------------------------------------------

bool IsValidUtf8(std::string_view text) {
    try {
        (void)Json(std::string(text)).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

std::string QuoteJson(std::string_view text) {
    return Json(std::string(text)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Shortest spelling that reads back as the same float, always with a fraction part or an
// exponent so a reader sees a float and not an int.
std::string FormatFloat(float value) {
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".e") == std::string::npos) text += ".0";
    return text;
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest names the place.
std::string WithoutExceptionTag(const char* what) {
    std::string_view text(what);
    const std::size_t close = text.find("] ");
    if (text.starts_with("[json.exception.") && close != std::string_view::npos) {
        text.remove_prefix(close + 2);
    }
    return std::string(text);
}

// 1-based line and column of byte `offset`, as an editor shows them.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return {line, offset - lineStart + 1};
}

}  // namespace

// Reads a flat object of numbers and strings straight from the parser's events, so that every
// number is seen in the spelling the file gives it (nothing is lost by a trip through double)
// and every error, a number out of range among them, arrives here instead of as an exception.
struct PreferenceStore::FlatReader {
    std::vector<std::pair<std::string, Entry>> entries;
    std::string problem;  ///< why the file is damaged; empty while it reads well
    int depth = 0;
    std::string currentKey;

    bool Fail(std::string why) {
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    bool NotAValue(std::string_view what) {
        if (depth == 0)
            return Fail(fmt::format("holds {} where an object of preferences belongs", what));
        return Fail(fmt::format("holds {} at \"/{}\", which is not an int, a float or a string",
                                what, currentKey));
    }
    bool Add(Entry entry) {
        if (depth != 1)
            return NotAValue(entry.kind == PreferenceKind::String ? "a string" : "a number");
        entries.emplace_back(currentKey, std::move(entry));
        return true;
    }

    bool null() { return NotAValue("null"); }
    bool boolean(bool) { return NotAValue("a boolean"); }
    bool number_integer(int64_t value) {
        Entry entry;
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()) {
            entry.kind = PreferenceKind::Int;
            entry.intValue = static_cast<int>(value);
        } else {  // not an int to us; still a number, so it reads as the nearest float
            entry.kind = PreferenceKind::Float;
            entry.floatValue = static_cast<float>(value);
            entry.verbatim = fmt::format("{}", value);
        }
        return Add(std::move(entry));
    }
    bool number_unsigned(uint64_t value) {
        if (value <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
            return number_integer(static_cast<int64_t>(value));
        Entry entry;
        entry.kind = PreferenceKind::Float;
        entry.floatValue = static_cast<float>(value);
        entry.verbatim = fmt::format("{}", value);
        return Add(std::move(entry));
    }
    bool number_float(double value, const std::string& spelling) {
        constexpr double kFloatMax = std::numeric_limits<float>::max();
        Entry entry;
        entry.kind = PreferenceKind::Float;
        entry.floatValue = std::abs(value) <= kFloatMax
                               ? static_cast<float>(value)
                               : static_cast<float>(std::copysign(kFloatMax, value));
        // Written back in the file's own spelling until the game replaces it: a trip through
        // float would turn 1e-50 into 0.0 and 18446744073709551616 into 1.8446744e+19.
        entry.verbatim = spelling;
        return Add(std::move(entry));
    }
    bool string(std::string& value) {
        Entry entry;
        entry.kind = PreferenceKind::String;
        entry.stringValue = std::move(value);
        return Add(std::move(entry));
    }
    bool binary(nlohmann::json::binary_t&) { return NotAValue("binary data"); }
    bool start_object(std::size_t) {
        if (depth != 0) return NotAValue("an object");
        depth = 1;
        return true;
    }
    bool key(std::string& name) {
        currentKey = std::move(name);
        return true;
    }
    bool end_object() {
        depth = 0;
        return true;
    }
    bool start_array(std::size_t) { return NotAValue("an array"); }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::json::exception& e) {
        // Out-of-range numbers ("1e390") arrive here as well as syntax errors.
        const bool range = dynamic_cast<const nlohmann::json::out_of_range*>(&e) != nullptr;
        return Fail(fmt::format("is not valid JSON ({}{})", range ? "number out of range: " : "",
                                WithoutExceptionTag(e.what())));
    }
};

// -------------------------------------------------------------------------------------------
// Construction and loading
// -------------------------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::filesystem::path file) : file_(std::move(file)) {
    if (!file_.empty()) Load();
}

PreferenceStore::~PreferenceStore() {
    if (dirty_) Flush();
}

void PreferenceStore::Load() {
    // The folder is made by the first save, not here: a run that is refused, or changes
    // nothing, leaves no trace on the disk.
    std::error_code ec;
    // Only a crash between writing and renaming leaves this; the file itself is then intact.
    const fs::path tmp = WithSuffix(file_, ".tmp");
    if (fs::exists(fs::symlink_status(tmp, ec))) {
        fs::remove(tmp, ec);
        if (ec) {
            Log::Warning(
                fmt::format("Leftover {} cannot be removed: {}", tmp.string(), ec.message()));
        }
    }

    const fs::file_status status = fs::status(file_, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
        // Most often a folder the player cannot read. Whatever is there may be their progress:
        // say so, and let a save go ahead only once the file has been set aside.
        Log::Warning(
            fmt::format("Preferences file {} cannot be read ({}); starting with no "
                        "preferences, and nothing will be saved over it",
                        file_.string(), ec.message()));
        pendingSetAside_ = fmt::format("could not be read ({})", ec.message());
        return;
    }
    if (!fs::exists(status)) return;
    if (!fs::is_regular_file(status)) {
        SetAside("is not a regular file");
        return;
    }

    if (const std::uintmax_t size = fs::file_size(file_, ec); !ec && size > kMaxFileBytes) {
        SetAside(fmt::format("is {} bytes, more than the {} a preferences file may be", size,
                             kMaxFileBytes));
        return;
    }
    std::string text;
    if (std::string error = ReadWholeFile(file_, text); !error.empty()) {
        SetAside(fmt::format("cannot be read ({})", error));
        return;
    }

    if (text.empty()) {
        SetAside("is empty");
        return;
    }
    // The JSON reader takes a NUL byte for the end of the text and would report a truncated
    // file; say what is really there.
    if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        const auto [line, column] = LineAndColumn(text, nul);
        SetAside(fmt::format("holds a NUL byte at line {}, column {}", line, column));
        return;
    }

    FlatReader reader;
    const bool parsed = Json::sax_parse(text, &reader);
    if (!parsed || !reader.problem.empty()) {
        SetAside(reader.problem.empty() ? std::string("is not valid JSON") : reader.problem);
        return;
    }
    for (auto& [key, entry] : reader.entries)
        entries_.insert_or_assign(key, std::move(entry));
}

bool PreferenceStore::SetAside(std::string_view reason) {
    const std::string stamp = UtcStamp();
    fs::path target = WithSuffix(file_, ".damaged-" + stamp);
    std::error_code ec;
    for (int counter = 2; fs::exists(fs::symlink_status(target, ec)); ++counter) {
        target = WithSuffix(file_, fmt::format(".damaged-{}-{}", stamp, counter));
    }
    fs::rename(file_, target, ec);
    if (ec) {
        Log::Error(fmt::format(
            "Preferences file {} {}, and it cannot be set aside as {} ({}); it stays untouched "
            "and nothing will be saved over it",
            file_.string(), reason, target.string(), ec.message()));
        pendingSetAside_ = std::string(reason);
        return false;
    }
    Log::Warning(
        fmt::format("Preferences file {} {}; set aside as {}, starting with no "
                    "preferences",
                    file_.string(), reason, target.string()));
    pendingSetAside_.clear();
    return true;
}

// -------------------------------------------------------------------------------------------
// Reading
// -------------------------------------------------------------------------------------------

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key) const {
    const auto it = entries_.find(key);
    return it == entries_.end() ? nullptr : &it->second;
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    return TryGetInt(key).value_or(def);
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    return TryGetFloat(key).value_or(def);
}

std::string PreferenceStore::GetString(std::string_view key, std::string def) const {
    const Entry* entry = Find(key);
    if (!entry || entry->kind != PreferenceKind::String) return def;
    return entry->stringValue;
}

std::optional<int> PreferenceStore::TryGetInt(std::string_view key) const {
    const Entry* entry = Find(key);
    if (!entry || entry->kind != PreferenceKind::Int) return std::nullopt;
    return entry->intValue;
}

std::optional<float> PreferenceStore::TryGetFloat(std::string_view key) const {
    const Entry* entry = Find(key);
    if (!entry || entry->kind != PreferenceKind::Float) return std::nullopt;
    return entry->floatValue;
}

std::optional<std::string> PreferenceStore::TryGetString(std::string_view key) const {
    const Entry* entry = Find(key);
    if (!entry || entry->kind != PreferenceKind::String) return std::nullopt;
    return entry->stringValue;
}

std::vector<std::string> PreferenceStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const auto& [key, entry] : entries_)
        keys.push_back(key);
    return keys;
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return Find(key) != nullptr;
}

PreferenceKind PreferenceStore::KindOf(std::string_view key) const {
    const Entry* entry = Find(key);
    return entry ? entry->kind : PreferenceKind::None;
}

// -------------------------------------------------------------------------------------------
// Changing
// -------------------------------------------------------------------------------------------

bool PreferenceStore::CheckKey(std::string_view key) const {
    if (IsValidUtf8(key)) return true;
    Log::Warning(fmt::format("Preference key {} is not valid UTF-8; not stored in {}",
                             QuoteJson(key), file_.string()));
    return false;
}

void PreferenceStore::Put(std::string_view key, Entry entry) {
    const auto it = entries_.find(key);
    if (it != entries_.end()) {
        const Entry& old = it->second;
        // Bitwise for floats: -0.0 and 0.0 are written differently, NaN never gets here.
        const bool same =
            old.kind == entry.kind && old.verbatim.empty() &&
            (entry.kind == PreferenceKind::Int     ? old.intValue == entry.intValue
             : entry.kind == PreferenceKind::Float ? BitCast<uint32_t>(old.floatValue) ==
                                                         BitCast<uint32_t>(entry.floatValue)
                                                   : old.stringValue == entry.stringValue);
        if (same) return;
        it->second = std::move(entry);
    } else {
        entries_.emplace(std::string(key), std::move(entry));
    }
    dirty_ = true;
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    if (!CheckKey(key)) return;
    Entry entry;
    entry.kind = PreferenceKind::Int;
    entry.intValue = value;
    Put(key, std::move(entry));
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    if (!CheckKey(key)) return;
    if (!std::isfinite(value)) {
        Log::Warning(
            fmt::format("Preference \"{}\" cannot hold {} (JSON has no such number); "
                        "keeping its old value",
                        key, value));
        return;
    }
    Entry entry;
    entry.kind = PreferenceKind::Float;
    entry.floatValue = value;
    Put(key, std::move(entry));
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    if (!CheckKey(key)) return;
    if (!IsValidUtf8(value)) {
        Log::Warning(
            fmt::format("Preference \"{}\" cannot hold text that is not valid UTF-8; "
                        "keeping its old value",
                        key));
        return;
    }
    Entry entry;
    entry.kind = PreferenceKind::String;
    entry.stringValue = std::string(value);
    Put(key, std::move(entry));
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

// -------------------------------------------------------------------------------------------
// Saving
// -------------------------------------------------------------------------------------------

std::string PreferenceStore::Serialise() const {
    if (entries_.empty()) return "{}\n";
    std::string text = "{\n";
    bool first = true;
    for (const auto& [key, entry] : entries_) {
        if (!first) text += ",\n";
        first = false;
        text += "  ";
        text += QuoteJson(key);
        text += ": ";
        if (!entry.verbatim.empty()) {
            text += entry.verbatim;
        } else if (entry.kind == PreferenceKind::Int) {
            text += fmt::format("{}", entry.intValue);
        } else if (entry.kind == PreferenceKind::Float) {
            text += FormatFloat(entry.floatValue);
        } else {
            text += QuoteJson(entry.stringValue);
        }
    }
    text += "\n}\n";
    return text;
}

bool PreferenceStore::Flush() {
    if (!dirty_) return true;
    if (file_.empty()) {  // a store kept in memory only (tests, throw-away runs)
        dirty_ = false;
        return true;
    }
    // The frame loop retries every frame while dirty: say each distinct failure once.
    const auto fail = [&](const std::string& why) {
        if (why != lastFailure_) {
            Log::Error(fmt::format("Preferences not saved to {}: {}; they stay in memory",
                                   file_.string(), why));
            lastFailure_ = why;
        }
        return false;
    };

    if (!pendingSetAside_.empty() && !SetAside(pendingSetAside_)) {
        return fail("the damaged file there cannot be set aside");
    }

    std::error_code ec;
    const fs::path folder = FolderOf(file_);
    fs::create_directories(folder, ec);
    if (ec) return fail(fmt::format("cannot create folder {}: {}", folder.string(), ec.message()));

    const fs::path tmp = WithSuffix(file_, ".tmp");
    if (std::string error = WriteAndSync(tmp, Serialise()); !error.empty()) {
        ::unlink(tmp.c_str());
        return fail(error);
    }
    if (::rename(tmp.c_str(), file_.c_str()) != 0) {
        const std::string error = ErrnoText();
        ::unlink(tmp.c_str());
        return fail(fmt::format("cannot rename {} over it: {}", tmp.string(), error));
    }
    dirty_ = false;
    lastFailure_.clear();
    // The file is in place and complete; only its survival of a power cut is in doubt.
    if (std::string error = SyncFolder(folder); !error.empty()) {
        Log::Warning(fmt::format("Folder {} not synced after saving preferences: {}",
                                 folder.string(), error));
    }
    return true;
}

}  // namespace em
