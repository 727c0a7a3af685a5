#pragma once
// The game's persisted state (level reached, money, upgrade levels, settings): ints, floats and
// strings by key, kept in one JSON file that a person can read and edit:
//   {
//     "CurrentLevelID": 3,
//     "Name": "Ann",
//     "Volume": 0.5
//   }
// Ints are JSON integers, floats always carry a fraction part or an exponent, so the kind of
// each key survives a round trip. Keys are written sorted, so saving the same values twice gives
// the same bytes.
//
// Saving never leaves half a file and never writes through anything but a regular file or a
// link to one (PreferenceFile says how). A file that cannot be understood (or is larger than
// kMaxFileBytes) is set aside, reported, and the store starts empty; nothing the player had is
// ever overwritten in place. A save that fails is reported once and tried again only when there
// is something new to save.
//
// Room is made when the store is made, so that setting a value and saving while the game runs
// allocate nothing in the common case: spare entries for keys not seen yet (each with room for
// a key of kSpareKeyChars), the values of keys already there replaced in place, and the text of
// the file kept between saves with room to grow.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/preference_file.h"

namespace em {

/// What a key holds. A key holds one kind at a time; setting another kind replaces the value.
enum class PreferenceKind { None, Int, Float, String };

/// One preference file, loaded when constructed and written by Flush (and on destruction if
/// anything changed). Main thread only. Assumes it is the only writer of its file.
class PreferenceStore {
  public:
    /// A file larger than this is not a preferences file this game wrote: it is set aside
    /// unread (reading it whole would cost the start-up seconds and memory).
    static constexpr std::size_t kMaxFileBytes = 1 << 20;
    /// Keys that can be added without allocating (a deleted key gives its entry back): more
    /// than a fresh game makes as it starts and plays its first levels (13 for the first).
    static constexpr std::size_t kSpareKeys = 32;
    /// The longest such key, in bytes.
    static constexpr std::size_t kSpareKeyChars = 48;

    /// Loads `file` on disk (a missing file is an empty store; an empty path keeps the store in
    /// memory only). A missing parent folder is created by the first Flush that writes. A damaged
    /// file is set aside with a warning.
    explicit PreferenceStore(std::filesystem::path file);
    /// Loads from `file`, however it keeps its text; null keeps the store in memory only.
    explicit PreferenceStore(std::unique_ptr<PreferenceFile> file);
    /// Flushes if dirty; a failure is logged.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    /// The int at `key`, or `def` when the key is absent or holds another kind (warned about
    /// once per key: an edited file holding "on" where a switch is read).
    int GetInt(std::string_view key, int def = 0) const;
    /// The float at `key`, or `def` when the key is absent or holds another kind (warned once).
    float GetFloat(std::string_view key, float def = 0.0f) const;
    /// The string at `key`, or `def` when the key is absent or holds another kind (warned once).
    std::string GetString(std::string_view key, std::string def = "") const;
    /// The int at `key`; nullopt when the key is absent or holds another kind.
    std::optional<int> TryGetInt(std::string_view key) const;
    /// The float at `key`; nullopt when the key is absent or holds another kind.
    std::optional<float> TryGetFloat(std::string_view key) const;
    /// The string at `key`; nullopt when the key is absent or holds another kind.
    std::optional<std::string> TryGetString(std::string_view key) const;

    /// Stores an int at `key`, replacing whatever kind it held.
    void SetInt(std::string_view key, int value);
    /// Stores a float at `key`. NaN and infinities are rejected with a warning (JSON cannot
    /// hold them) and the old value stays.
    void SetFloat(std::string_view key, float value);
    /// Stores a string at `key`. Text that is not valid UTF-8 is rejected with a warning (JSON
    /// cannot hold it unchanged) and the old value stays.
    void SetString(std::string_view key, std::string_view value);

    /// Every key, in the file's (sorted) order.
    std::vector<std::string> Keys() const;
    /// True when `key` holds a value of any kind.
    bool HasKey(std::string_view key) const;
    /// The kind `key` holds; None when absent.
    PreferenceKind KindOf(std::string_view key) const;
    /// Removes `key` if present.
    void DeleteKey(std::string_view key);
    /// Removes every key; the next Flush writes an empty object.
    void DeleteAll();

    /// True when the values differ from what the file holds.
    bool IsDirty() const { return dirty_; }
    /// Writes the file now if anything changed. Returns false and logs an error when it could
    /// not be written (the same failure again is not logged again until a save succeeds); the
    /// values stay in memory and the store stays dirty. After a failure nothing is tried again
    /// until a value changes: Flush returns false at once.
    bool Flush();
    /// While the values in memory are not on disk because a save failed: "not saved to FILE:
    /// why". Empty when everything is saved (or nothing was tried yet).
    std::string SaveProblem() const;
    /// How messages name the file ("" for a store kept in memory only).
    std::string FileName() const { return file_ ? file_->Name() : std::string(); }

  private:
    /// One value; `kind` says which field is meaningful.
    struct Entry {
        PreferenceKind kind = PreferenceKind::None;
        int intValue = 0;
        float floatValue = 0.0f;
        std::string stringValue;
        /// A number as the file spells it: written back in that spelling until the game
        /// replaces the value (a float read back never changes "1e-50" into "0.0", an integer
        /// beyond 32 bits stays that integer).
        std::string verbatim;
    };

    /// What a Set call stores: one value of one kind (the other fields zero or empty).
    struct Value {
        PreferenceKind kind = PreferenceKind::None;
        int intValue = 0;
        float floatValue = 0.0f;
        std::string_view stringValue;
    };
    using Entries = std::map<std::string, Entry, std::less<>>;

    /// Turns the parser's events into entries (preference_store.cpp).
    struct FlatReader;
    /// Reads the file into `entries_`, setting it aside if damaged.
    void Load();
    /// Sets the file aside (warning with `reason`, which says what is wrong with it). Empty on
    /// success; else why it could not be moved, logged by the caller, and it stays pending.
    std::string SetAside(std::string_view reason);
    /// Warns, once per key, that `key` holds `entry` where a value of `wanted` kind is read.
    void WarnKind(std::string_view key, const Entry& entry, PreferenceKind wanted) const;
    /// Marks the store changed (a new value to save, so a failed save may be tried again).
    void Touch();
    /// False, with a warning, for a key JSON cannot hold (not UTF-8).
    bool CheckKey(std::string_view key) const;
    /// Stores `value` at `key` (in the entry already there, keeping its room), marking the
    /// store dirty only when the value really changes.
    void Put(std::string_view key, const Value& value);
    /// A new entry for `key` (fields left for the caller to set), made from a spare if any.
    Entries::iterator Insert(std::string_view key);
    /// Keeps a removed entry as a spare while there is room for one, else frees it.
    void Keep(Entries::node_type node);
    /// The entry at `key`, or nullptr; valid until the next change.
    const Entry* Find(std::string_view key) const;
    /// An upper bound, give or take escapes, of the file's text in bytes.
    std::size_t TextBound() const;
    /// Makes the whole file's text in `text_`: sorted keys, one per line.
    const std::string& Serialise();

    std::unique_ptr<PreferenceFile> file_;               ///< null: kept in memory only
    Entries entries_;                                    ///< sorted: the file's key order
    std::array<Entries::node_type, kSpareKeys> spares_;  ///< entries for keys to come
    std::string text_;      ///< the text last saved; its room is kept for the next save
    bool dirty_ = false;    ///< entries differ from the file
    uint64_t changes_ = 0;  ///< counts Touch calls
    /// `changes_` when a save last failed: the same values are not tried again.
    std::optional<uint64_t> failedAt_;
    /// Why the file is damaged, while it could not be moved aside: saving over it would
    /// destroy it, so Flush tries setting it aside first.
    std::string pendingSetAside_;
    std::string lastFailure_;  ///< last Flush failure reported, empty after a success
    /// Keys already warned about for holding another kind than the one read.
    mutable std::set<std::string, std::less<>> kindWarned_;
};

}  // namespace em
