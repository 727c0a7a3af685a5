#include "platform/core/preference_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>

#include "platform/core/bit_cast.h"
#include "platform/core/json_escape.h"
#include "platform/core/log.h"

namespace em {

namespace {

using Json = nlohmann::json;

// -------------------------------------------------------------------------------------------
// Text helpers
// -------------------------------------------------------------------------------------------

// Appends `text` as a JSON string, as the JSON writer spells it (UTF-8 kept as it is; quote,
// backslash and control characters escaped). Only a key refused for not being UTF-8 has bytes
// that are not, in its warning: each becomes U+FFFD.
void AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    AppendJsonEscaped(out, text);
    out += '"';
}

std::string QuoteJson(std::string_view text) {
    std::string out;
    AppendQuoted(out, text);
    return out;
}

// Shortest spelling that reads back as the same float, always with a fraction part or an
// exponent so a reader sees a float and not an int.
void AppendFloat(std::string& out, float value) {
    const size_t from = out.size();
    fmt::format_to(std::back_inserter(out), "{}", value);
    if (out.find_first_of(".e", from) == std::string::npos) out += ".0";
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the rest names the place.
std::string WithoutExceptionTag(const char* what) {
    std::string_view text(what);
    const std::size_t close = text.find("] ");
    // Text without the tag is returned whole.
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
    // Kept in file order, repeated keys included; Load settles which one wins.
    std::vector<std::pair<std::string, Entry>> entries;
    std::string problem;  ///< why the file is damaged; empty while it reads well
    // 0 outside the top-level object and 1 inside it. Nested objects are refused, so it goes no
    // higher.
    int depth = 0;
    std::string currentKey;

    bool Fail(std::string why) {
        // The first problem is the one reported. Returning false from a parser event stops the
        // parse.
        if (problem.empty()) problem = std::move(why);
        return false;
    }
    bool NotAValue(std::string_view what) {
        // At depth 0 no key has been read yet, so the message speaks of the file as a whole: a
        // file holding just 5 ends up here.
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
    // The parser sends negative integers here, and number_unsigned forwards the small non-negative
    // ones. -3000000000 lies below the int range, so it becomes a Float that keeps its digits in
    // verbatim.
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
        // 2147483647 still fits and becomes an Int; 2147483648 doesn't and is kept as a Float with
        // its exact digits.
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
        // Converting a double beyond the float range is undefined in C++, so 1e300 becomes the
        // largest float and -1e300 its negative.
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
        // Only the outermost object is accepted, which keeps the preferences flat. currentKey
        // still names the key that held the nested one.
        if (depth != 0) return NotAValue("an object");
        depth = 1;
        return true;
    }
    bool key(std::string& name) {
        // The parser reports a key before its value, so Add and NotAValue can rely on currentKey
        // naming the value at hand.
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

PreferenceStore::PreferenceStore(std::filesystem::path file)
    : PreferenceStore(file.empty() ? nullptr : std::make_unique<DiskPreferenceFile>(file)) {}

PreferenceStore::PreferenceStore(std::unique_ptr<PreferenceFile> file) : file_(std::move(file)) {
    // Spare entries made through a scratch map: a node handle is how a map hands one over.
    Entries scratch;
    for (Entries::node_type& spare : spares_) {
        std::string key;
        key.reserve(kSpareKeyChars);
        spare = scratch.extract(scratch.emplace(std::move(key), Entry{}).first);
    }
    if (!file_) return;
    Load();
    // Room for the saves to come: only values grown to twice what they are now need more.
    constexpr std::size_t kTextRoom = 4096;
    text_.reserve(std::max(kTextRoom, 2 * TextBound()));
}

PreferenceStore::~PreferenceStore() {
    // The last chance to save: changes that Flush can't write now are lost with the store.
    if (dirty_) Flush();
}

void PreferenceStore::Load() {
    // The folder is made by the first save, not here: a run that is refused, or changes
    // nothing, leaves no trace on the disk.
    PreferenceFile::Loaded loaded = file_->Load(kMaxFileBytes);
    switch (loaded.state) {
        case PreferenceFile::Loaded::State::Absent:
            return;
        case PreferenceFile::Loaded::State::Unreachable:
            // Most often a folder the player cannot read. Whatever is there may be their
            // progress: say so, and let a save go ahead only once it has been set aside.
            Log::Warning(
                fmt::format("Preferences file {} {}; starting with no preferences, and nothing "
                            "will be saved over it",
                            file_->Name(), loaded.problem));
            pendingSetAside_ = loaded.problem;
            return;
        case PreferenceFile::Loaded::State::Unusable:
            if (std::string why = SetAside(loaded.problem); !why.empty()) {
                Log::Error(
                    fmt::format("Preferences file {} {}, and {}; it stays untouched and "
                                "nothing will be saved over it",
                                file_->Name(), loaded.problem, why));
            }
            return;
        case PreferenceFile::Loaded::State::Text:
            break;
    }
    const std::string& text = loaded.text;
    std::string damage;
    FlatReader reader;
    if (text.empty()) {
        damage = "is empty";
    } else if (const std::size_t nul = text.find('\0'); nul != std::string::npos) {
        // The JSON reader takes a NUL byte for the end of the text and would report a
        // truncated file; say what is really there.
        const auto [line, column] = LineAndColumn(text, nul);
        damage = fmt::format("holds a NUL byte at line {}, column {}", line, column);
    } else if (!Json::sax_parse(text, &reader) || !reader.problem.empty()) {
        damage = reader.problem.empty() ? std::string("is not valid JSON") : reader.problem;
    }
    if (!damage.empty()) {
        if (std::string why = SetAside(damage); !why.empty()) {
            Log::Error(
                fmt::format("Preferences file {} {}, and {}; it stays untouched and "
                            "nothing will be saved over it",
                            file_->Name(), damage, why));
        }
        return;
    }
    // A key given twice is most likely a hand edit gone wrong: the last one counts, as in
    // every JSON reader, but the player hears of the others.
    std::map<std::string, int, std::less<>> repeats;
    for (auto& [key, entry] : reader.entries) {
        if (!entries_.insert_or_assign(key, std::move(entry)).second) ++repeats[key];
    }
    if (!repeats.empty()) {
        std::string list;
        for (const auto& [key, extra] : repeats)
            list +=
                fmt::format("{}{} {} times", list.empty() ? "" : ", ", QuoteJson(key), extra + 1);
        Log::Warning(fmt::format("Preferences file {} holds {}; the last value of each is used",
                                 file_->Name(), list));
    }
}

std::string PreferenceStore::SetAside(std::string_view reason) {
    std::string where;
    if (std::string why = file_->SetAside(where); !why.empty()) {
        pendingSetAside_ = std::string(reason);
        return why;
    }
    Log::Warning(
        fmt::format("Preferences file {} {}; set aside as {}, starting with no "
                    "preferences",
                    file_->Name(), reason, where));
    pendingSetAside_.clear();
    return {};
}

// -------------------------------------------------------------------------------------------
// Reading
// -------------------------------------------------------------------------------------------

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key) const {
    const auto it = entries_.find(key);
    // The pointer leads into entries_, so callers copy what they need before the store changes.
    return it == entries_.end() ? nullptr : &it->second;
}

namespace {
const char* KindText(PreferenceKind kind) {
    switch (kind) {
        case PreferenceKind::Int:
            return "an int";
        case PreferenceKind::Float:
            return "a float";
        case PreferenceKind::String:
            return "a string";
        case PreferenceKind::None:
            break;
    }
    return "nothing";
}
}  // namespace

void PreferenceStore::WarnKind(std::string_view key, const Entry& entry,
                               PreferenceKind wanted) const {
    if (kindWarned_.contains(key)) return;
    kindWarned_.emplace(key);
    const std::string where = file_ ? " in " + file_->Name() : std::string();
    Log::Warning(fmt::format("Preference {}{} holds {} where {} is read; the default is used",
                             QuoteJson(key), where, KindText(entry.kind), KindText(wanted)));
}

int PreferenceStore::GetInt(std::string_view key, int def) const {
    const Entry* entry = Find(key);
    if (!entry) return def;
    if (entry->kind != PreferenceKind::Int) {
        WarnKind(key, *entry, PreferenceKind::Int);
        return def;
    }
    return entry->intValue;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    const Entry* entry = Find(key);
    if (!entry) return def;
    if (entry->kind != PreferenceKind::Float) {
        WarnKind(key, *entry, PreferenceKind::Float);
        return def;
    }
    return entry->floatValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string def) const {
    const Entry* entry = Find(key);
    if (!entry) return def;
    if (entry->kind != PreferenceKind::String) {
        WarnKind(key, *entry, PreferenceKind::String);
        return def;
    }
    return entry->stringValue;
}

std::optional<int> PreferenceStore::TryGetInt(std::string_view key) const {
    const Entry* entry = Find(key);
    // Kinds are not converted: a key stored as 2.0 is a Float and gives nothing here, even though
    // the number is whole.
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
    // The names are copied, so a caller can delete keys while walking the list.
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
                             QuoteJson(key), FileName()));
    return false;
}

PreferenceStore::Entries::iterator PreferenceStore::Insert(std::string_view key) {
    for (Entries::node_type& spare : spares_) {
        if (spare.empty()) continue;
        spare.key().assign(key);  // within the room it was made with: no allocation
        return entries_.insert(std::move(spare)).position;
    }
    return entries_.emplace(std::string(key), Entry{}).first;
}

void PreferenceStore::Keep(Entries::node_type node) {
    for (Entries::node_type& spare : spares_) {
        if (!spare.empty()) continue;
        spare = std::move(node);
        return;
    }
}

void PreferenceStore::Put(std::string_view key, const Value& value) {
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        it = Insert(key);
    } else {
        const Entry& old = it->second;
        // Bitwise for floats: -0.0 and 0.0 are written differently, NaN never gets here.
        const bool same =
            old.kind == value.kind && old.verbatim.empty() &&
            (value.kind == PreferenceKind::Int ? old.intValue == value.intValue
             : value.kind == PreferenceKind::Float
                 ? BitCast<uint32_t>(old.floatValue) == BitCast<uint32_t>(value.floatValue)
                 : old.stringValue == value.stringValue);
        if (same) return;
    }
    // Assigned field by field: the strings keep their room.
    Entry& entry = it->second;
    entry.kind = value.kind;
    entry.intValue = value.intValue;
    entry.floatValue = value.floatValue;
    entry.stringValue.assign(value.stringValue);
    entry.verbatim.clear();
    Touch();
}

void PreferenceStore::SetInt(std::string_view key, int value) {
    if (!CheckKey(key)) return;
    Put(key, {PreferenceKind::Int, value, 0.0f, {}});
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
    Put(key, {PreferenceKind::Float, 0, value, {}});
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
    Put(key, {PreferenceKind::String, 0, 0.0f, value});
}

void PreferenceStore::DeleteKey(std::string_view key) {
    const auto it = entries_.find(key);
    if (it == entries_.end()) return;
    Keep(entries_.extract(it));
    Touch();
}

void PreferenceStore::DeleteAll() {
    if (entries_.empty()) return;
    while (!entries_.empty())
        Keep(entries_.extract(entries_.begin()));
    Touch();
}

// -------------------------------------------------------------------------------------------
// Saving
// -------------------------------------------------------------------------------------------

std::size_t PreferenceStore::TextBound() const {
    std::size_t size = 8;
    for (const auto& [key, entry] : entries_)
        size += key.size() + std::max(entry.verbatim.size(), entry.stringValue.size()) + 32;
    return size;
}

const std::string& PreferenceStore::Serialise() {
    std::string& text = text_;
    text.clear();
    if (entries_.empty()) {
        text += "{}\n";
        return text;
    }
    // At most one allocation for the whole text, and none while it fits the room it has.
    const std::size_t size = TextBound();
    if (text.capacity() < size) text.reserve(size + size / 4);
    text += "{\n";
    bool first = true;
    for (const auto& [key, entry] : entries_) {
        if (!first) text += ",\n";
        first = false;
        text += "  ";
        AppendQuoted(text, key);
        text += ": ";
        if (!entry.verbatim.empty()) {
            text += entry.verbatim;
        } else if (entry.kind == PreferenceKind::Int) {
            fmt::format_to(std::back_inserter(text), "{}", entry.intValue);
        } else if (entry.kind == PreferenceKind::Float) {
            AppendFloat(text, entry.floatValue);
        } else {
            AppendQuoted(text, entry.stringValue);
        }
    }
    text += "\n}\n";
    return text;
}

void PreferenceStore::Touch() {
    dirty_ = true;
    ++changes_;
}

bool PreferenceStore::Flush() {
    if (!dirty_) return true;
    if (!file_) {  // a store kept in memory only (tests, throw-away runs)
        dirty_ = false;
        return true;
    }
    // The frame loop flushes every frame while dirty: the same values are not tried again
    // after a failure, and each distinct failure is said once.
    if (failedAt_ == changes_) return false;
    const auto fail = [&](const std::string& why) {
        failedAt_ = changes_;
        if (why != lastFailure_) {
            Log::Error(fmt::format("Preferences not saved to {}: {}; they stay in memory",
                                   file_->Name(), why));
            lastFailure_ = why;
        }
        return false;
    };

    // Said without the name it would have had: that changes every second.
    if (!pendingSetAside_.empty() && !SetAside(pendingSetAside_).empty())
        return fail("the damaged file there cannot be set aside");
    if (std::string error = file_->Save(Serialise()); !error.empty()) return fail(error);
    dirty_ = false;
    failedAt_.reset();
    lastFailure_.clear();
    return true;
}

std::string PreferenceStore::SaveProblem() const {
    if (!dirty_ || lastFailure_.empty()) return {};
    return fmt::format("not saved to {}: {}", file_->Name(), lastFailure_);
}

}  // namespace em
