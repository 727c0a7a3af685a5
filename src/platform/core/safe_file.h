#pragma once
// Files written whole or not at all, and never through whatever else stands at their name.
//
// The bytes go to "<name>.part" beside the file, created exclusively and without following a
// link (nothing already standing at that name is ever opened), are synced to the disk, and the
// finished file is renamed over the name. Every write, the sync and the close are checked: a
// full disk is an error, never a short file reported as written.
//
// What may stand at the name: nothing, a regular file (replaced), or a symbolic link to a
// regular file (written through: the link stays and the file it names is replaced, as a shell
// redirection would). Anything else (a folder, a device, a pipe, a socket, a link to nothing)
// is refused before a byte is written. A regular "<name>.part" is what a killed run left and is
// replaced; anything else at that name is refused too. One writer per file at a time.
//
// A file saved again and again (the preferences) keeps its SafeFilePaths and is written whole
// by WriteWholeFile: such a save makes no path of its own and allocates nothing unless the
// name is a link or something fails.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace em {

/// The names a file is written through, worked out once: the file, "<file>.part" beside it and
/// the folder holding both.
struct SafeFilePaths {
    explicit SafeFilePaths(std::filesystem::path file);

    std::filesystem::path file;
    std::filesystem::path temporary;  ///< "<file>.part"
    std::filesystem::path folder;     ///< "." for a file named without one
};

/// One file being written. Unless Commit succeeds, the temporary file is removed and the name
/// is left as it was. Movable, not copyable.
class SafeFile {
  public:
    /// Starts writing `target` (its folder must exist). nullopt, with what is wrong (naming the
    /// file) in `error`, when the name holds something that may not be replaced or the
    /// temporary file cannot be made.
    static std::optional<SafeFile> Create(const std::filesystem::path& target, std::string* error);

    SafeFile(SafeFile&& other) noexcept;
    SafeFile& operator=(SafeFile&& other) noexcept;
    SafeFile(const SafeFile&) = delete;
    SafeFile& operator=(const SafeFile&) = delete;
    /// Abandons the file unless it was committed.
    ~SafeFile();

    /// Appends `bytes` (buffered). False once anything has failed; Error() says what.
    bool Write(std::string_view bytes);
    /// Hands the buffered bytes to the operating system (a run that may be killed); they reach
    /// the name only at Commit. False once anything has failed.
    bool Flush();
    /// Syncs and closes the temporary file and renames it over the name. False, with Error()
    /// set and the name untouched, when any step failed (now or in an earlier Write).
    bool Commit();
    /// Removes the temporary file; the name keeps what it held.
    void Abandon();

    /// The first failure, naming the file; empty while all is well.
    const std::string& Error() const { return error_; }
    /// The file that Commit replaces: the name given, or the file a link there names.
    const std::filesystem::path& Target() const { return paths_.file; }

  private:
    SafeFile(SafeFilePaths paths, int fd);
    bool Fail(std::string what);
    bool WriteOut(std::string_view bytes);

    SafeFilePaths paths_;  ///< of the file Commit replaces
    int fd_ = -1;          ///< the temporary file; -1 once closed or abandoned
    std::string buffer_;
    std::string error_;
    bool ownsTemporary_ = true;  ///< the temporary file exists and is ours to remove
};

/// Writes `bytes` as the whole of `target` through a SafeFile. Empty on success, else what went
/// wrong, naming the file.
std::string WriteWholeFile(const std::filesystem::path& target, std::string_view bytes);
/// The same for a file whose names are worked out already, written straight from `bytes`.
std::string WriteWholeFile(const SafeFilePaths& paths, std::string_view bytes);

/// What a SafeFile would refuse at `target` right now (something other than nothing, a regular
/// file or a link to one, at the name or at its "<name>.part"), naming it; empty when it may be
/// written. For checks before a run.
std::string RefusedTarget(const std::filesystem::path& target);

}  // namespace em
