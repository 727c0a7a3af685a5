#include "platform/core/safe_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/core/browser_storage.h"
#include "platform/core/log.h"

namespace em {

namespace {

namespace fs = std::filesystem;

// Bytes kept before they go to the operating system: a trace writes a line per event.
constexpr std::size_t kBufferBytes = 64 * 1024;

std::string ErrnoText(int error) {
    return std::strerror(error);
}

// What a file that is not regular is, for a message.
const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// Whether `target` may be written: nothing there, a regular file, or a link to a regular file
// (whose file `linked`, when given, is set to). False, with `error` saying why, otherwise.
// Allocates nothing unless it is a link or refused.
bool Resolve(const fs::path& target, std::string& error, fs::path* linked) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT) return true;
        error = fmt::format("{} cannot be written: {}", target.string(), ErrnoText(e));
        return false;
    }
    if (S_ISREG(st.st_mode)) return true;
    if (!S_ISLNK(st.st_mode)) {
        error = fmt::format("{} is {}, not a regular file; it is left as it is", target.string(),
                            KindName(st.st_mode));
        return false;
    }
    std::error_code ec;
    const fs::path named = fs::read_symlink(target, ec);
    fs::path resolved = fs::canonical(target, ec);
    struct stat named_st {};
    if (ec || ::stat(resolved.c_str(), &named_st) != 0) {
        error = fmt::format("{} is a link to {}, which does not exist; it is left as it is",
                            target.string(), named.string());
        return false;
    }
    if (!S_ISREG(named_st.st_mode)) {
        error = fmt::format("{} is a link to {}, which is {}; it is left as it is", target.string(),
                            resolved.string(), KindName(named_st.st_mode));
        return false;
    }
    if (linked) *linked = std::move(resolved);
    return true;
}

// Makes a rename inside `folder` survive a power cut. Empty on success.
std::string SyncFolder(const fs::path& folder) {
#ifdef __EMSCRIPTEN__
    // In a browser the folder is in memory; the page copies it to its own storage.
    (void)folder;
    PersistSavedFiles();
    return {};
#endif
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoText(errno);
    const int result = ::fsync(fd);
    const std::string error = result == 0 ? std::string() : ErrnoText(errno);
    ::close(fd);
    return error;
}

// Makes `temporary` afresh for writing `given`. A regular file there is what a killed run left:
// removed once, then made afresh. Anything else (a link planted there above all) is never
// opened, written or removed. -1, with `error` set, when it cannot be made.
int OpenTemporary(const fs::path& temporary, const fs::path& given, std::string& error) {
    for (int attempt = 0;; ++attempt) {
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return fd;
        const int e = errno;
        struct stat st {};
        const bool inTheWay = (e == EEXIST || e == ELOOP) && ::lstat(temporary.c_str(), &st) == 0;
        if (inTheWay && S_ISREG(st.st_mode) && attempt == 0 && ::unlink(temporary.c_str()) == 0)
            continue;
        if (inTheWay && !S_ISREG(st.st_mode)) {
            error = fmt::format("{} is in the way ({}); it is left as it is and {} is not written",
                                temporary.string(), KindName(st.st_mode), given.string());
        } else {
            error = fmt::format("cannot create {}: {}", temporary.string(), ErrnoText(e));
        }
        return -1;
    }
}

// Writes all of `bytes` to `fd`, the temporary file. Empty on success, else what failed (a full
// disk is an error, never a short file).
std::string WriteAll(int fd, std::string_view bytes, const fs::path& temporary) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            return fmt::format("cannot write {}: {}", temporary.string(), ErrnoText(e));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return {};
}

// Syncs and closes `fd`, the finished temporary file, and renames it over the file. Empty on
// success; else what failed, the file untouched and the temporary file left for the caller to
// remove. `fd` is closed either way.
std::string Publish(int fd, const SafeFilePaths& paths) {
    if (::fsync(fd) != 0) {
        const int e = errno;
        ::close(fd);
        return fmt::format("cannot sync {}: {}", paths.temporary.string(), ErrnoText(e));
    }
    if (::close(fd) != 0) {
        return fmt::format("cannot close {}: {}", paths.temporary.string(), ErrnoText(errno));
    }
    // Whatever came to stand at the name while the file was written is not replaced either.
    std::string refused;
    if (!Resolve(paths.file, refused, nullptr)) return refused;
    if (::rename(paths.temporary.c_str(), paths.file.c_str()) != 0) {
        return fmt::format("cannot rename {} over {}: {}", paths.temporary.string(),
                           paths.file.string(), ErrnoText(errno));
    }
    // The file is in place and whole; only its survival of a power cut is in doubt.
    if (std::string error = SyncFolder(paths.folder); !error.empty()) {
        Log::Warning(fmt::format("Folder of {} not synced after writing it: {}",
                                 paths.file.string(), error));
    }
    return {};
}

// Writes `bytes` as the whole of `paths.file` (a regular file or nothing), `given` being the
// name messages use for it.
std::string WriteThrough(const SafeFilePaths& paths, const fs::path& given,
                         std::string_view bytes) {
    std::string error;
    const int fd = OpenTemporary(paths.temporary, given, error);
    if (fd < 0) return error;
    error = WriteAll(fd, bytes, paths.temporary);
    if (error.empty()) {
        error = Publish(fd, paths);
    } else {
        ::close(fd);
    }
    if (!error.empty()) ::unlink(paths.temporary.c_str());  // a full disk gets its space back
    return error;
}

}  // namespace

SafeFilePaths::SafeFilePaths(fs::path name)
    : file(std::move(name)),
      temporary(fs::path(file) += ".part"),
      folder(file.has_parent_path() ? file.parent_path() : fs::path(".")) {}

std::string RefusedTarget(const fs::path& target) {
    std::string error;
    fs::path linked;
    if (!Resolve(target, error, &linked)) return error;
    fs::path temporary = linked.empty() ? target : linked;
    temporary += ".part";
    struct stat st {};
    if (::lstat(temporary.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        return fmt::format("{} is in the way ({}); it is left as it is and {} is not written",
                           temporary.string(), KindName(st.st_mode), target.string());
    }
    return {};
}

std::optional<SafeFile> SafeFile::Create(const fs::path& given, std::string* error) {
    std::string refused;
    fs::path linked;
    if (!Resolve(given, refused, &linked)) {
        *error = refused;
        return std::nullopt;
    }
    SafeFilePaths paths(linked.empty() ? given : linked);
    const int fd = OpenTemporary(paths.temporary, given, *error);
    if (fd < 0) return std::nullopt;
    return SafeFile(std::move(paths), fd);
}

SafeFile::SafeFile(SafeFilePaths paths, int fd) : paths_(std::move(paths)), fd_(fd) {}

SafeFile::SafeFile(SafeFile&& other) noexcept
    : paths_(std::move(other.paths_)),
      fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)),
      ownsTemporary_(std::exchange(other.ownsTemporary_, false)) {}

SafeFile& SafeFile::operator=(SafeFile&& other) noexcept {
    if (this != &other) {
        Abandon();
        paths_ = std::move(other.paths_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        error_ = std::move(other.error_);
        ownsTemporary_ = std::exchange(other.ownsTemporary_, false);
    }
    return *this;
}

SafeFile::~SafeFile() {
    Abandon();
}

bool SafeFile::Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    Abandon();  // a full disk gets its space back at once
    return false;
}

bool SafeFile::WriteOut(std::string_view bytes) {
    std::string error = WriteAll(fd_, bytes, paths_.temporary);
    return error.empty() || Fail(std::move(error));
}

bool SafeFile::Write(std::string_view bytes) {
    if (!error_.empty() || fd_ < 0) return false;
    buffer_.append(bytes);
    if (buffer_.size() < kBufferBytes) return true;
    return Flush();
}

bool SafeFile::Flush() {
    if (!error_.empty() || fd_ < 0) return false;
    const bool ok = WriteOut(buffer_);
    buffer_.clear();
    return ok;
}

bool SafeFile::Commit() {
    if (!error_.empty() || fd_ < 0) return false;
    if (!Flush()) return false;
    if (std::string error = Publish(std::exchange(fd_, -1), paths_); !error.empty())
        return Fail(std::move(error));
    ownsTemporary_ = false;  // it is the file now
    return true;
}

void SafeFile::Abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (ownsTemporary_) ::unlink(paths_.temporary.c_str());
    ownsTemporary_ = false;
    buffer_.clear();
}

std::string WriteWholeFile(const fs::path& target, std::string_view bytes) {
    return WriteWholeFile(SafeFilePaths(target), bytes);
}

std::string WriteWholeFile(const SafeFilePaths& paths, std::string_view bytes) {
    std::string error;
    fs::path linked;
    if (!Resolve(paths.file, error, &linked)) return error;
    if (!linked.empty()) return WriteThrough(SafeFilePaths(std::move(linked)), paths.file, bytes);
    return WriteThrough(paths, paths.file, bytes);
}

}  // namespace em
