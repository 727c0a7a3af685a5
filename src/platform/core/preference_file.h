#pragma once
// Where a preference store keeps its text. The store decides what the text means; a
// PreferenceFile only reads it, sets a damaged one aside and replaces it whole. On disk that is
// DiskPreferenceFile; a build with another kind of storage supplies its own.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/safe_file.h"

namespace em {

class PreferenceFile {
  public:
    virtual ~PreferenceFile() = default;

    /// What Load found.
    struct Loaded {
        enum class State {
            Absent,       ///< nothing stored yet: an empty store
            Text,         ///< `text` holds what is stored
            Unreachable,  ///< it cannot even be looked at; nothing may be saved over it
            Unusable,     ///< it is there but cannot be what the store wrote: set it aside
        };
        State state = State::Absent;
        std::string text;
        /// For Unreachable and Unusable: why, as the end of a sentence that starts with Name()
        /// ("is a folder, not a regular file").
        std::string problem;
    };
    /// Reads what is stored, refusing more than `maxBytes`.
    virtual Loaded Load(std::size_t maxBytes) = 0;
    /// Moves what is stored out of the way, keeping it, so a save can start afresh. Empty on
    /// success with `where` naming where it went; else why it could not be moved.
    virtual std::string SetAside(std::string& where) = 0;
    /// Replaces what is stored by `text`, whole or not at all. Empty on success, else what went
    /// wrong.
    virtual std::string Save(std::string_view text) = 0;
    /// How messages name it (a path on disk).
    virtual std::string Name() const = 0;
};

/// The store's text in one file on disk. The file is written through a SafeFile: a
/// "<file>.part" beside it, synced, renamed over it; a missing folder is made by the first
/// save. A file set aside is renamed to "<file>.damaged-<UTC yyyymmdd-hhmmss>".
///
/// A file that is a symbolic link to a regular file is the file it names: read, set aside and
/// replaced there, so the link the player made (a save kept in a synced folder) stays a link. A
/// link to nothing is never followed to make a file: saves are refused, naming it.
class DiskPreferenceFile final : public PreferenceFile {
  public:
    explicit DiskPreferenceFile(std::filesystem::path file);

    Loaded Load(std::size_t maxBytes) override;
    std::string SetAside(std::string& where) override;
    std::string Save(std::string_view text) override;
    std::string Name() const override { return name_.string(); }

  private:
    std::filesystem::path name_;  ///< as given: what messages say
    /// What is read and written (name_, or the file its link names), with its ".part" and folder.
    SafeFilePaths paths_;
};

}  // namespace em
