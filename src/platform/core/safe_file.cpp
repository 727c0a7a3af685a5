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

// The file to replace for `target`: itself, or the regular file a link there names. Empty
// `error` when it may be written.
fs::path Resolve(const fs::path& target, std::string& error) {
    struct stat st {};
    if (::lstat(target.c_str(), &st) != 0) {
        const int e = errno;
        if (e == ENOENT) return target;
        error = fmt::format("{} cannot be written: {}", target.string(), ErrnoText(e));
        return {};
    }
    if (S_ISREG(st.st_mode)) return target;
    if (!S_ISLNK(st.st_mode)) {
        error = fmt::format("{} is {}, not a regular file; it is left as it is", target.string(),
                            KindName(st.st_mode));
        return {};
    }
    std::error_code ec;
    const fs::path named = fs::read_symlink(target, ec);
    const fs::path resolved = fs::canonical(target, ec);
    struct stat named_st {};
    if (ec || ::stat(resolved.c_str(), &named_st) != 0) {
        error = fmt::format("{} is a link to {}, which does not exist; it is left as it is",
                            target.string(), named.string());
        return {};
    }
    if (!S_ISREG(named_st.st_mode)) {
        error = fmt::format("{} is a link to {}, which is {}; it is left as it is", target.string(),
                            resolved.string(), KindName(named_st.st_mode));
        return {};
    }
    return resolved;
}

// Makes a rename inside the folder of `file` survive a power cut. Empty on success.
std::string SyncFolderOf(const fs::path& file) {
#ifdef __EMSCRIPTEN__
    // In a browser the folder is in memory; the page copies it to its own storage.
    (void)file;
    PersistSavedFiles();
    return {};
#endif
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return ErrnoText(errno);
    const int result = ::fsync(fd);
    const std::string error = result == 0 ? std::string() : ErrnoText(errno);
    ::close(fd);
    return error;
}

}  // namespace

std::string RefusedTarget(const fs::path& target) {
    std::string error;
    fs::path temporary = Resolve(target, error);
    if (!error.empty()) return error;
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
    const fs::path target = Resolve(given, refused);
    if (!refused.empty()) {
        *error = refused;
        return std::nullopt;
    }
    fs::path temporary = target;
    temporary += ".part";
    // A regular file there is what a killed run left: removed once, then made afresh. Anything
    // else (a link planted there above all) is never opened, written or removed.
    for (int attempt = 0;; ++attempt) {
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0) return SafeFile(target, temporary, fd);
        const int e = errno;
        struct stat st {};
        const bool inTheWay = (e == EEXIST || e == ELOOP) && ::lstat(temporary.c_str(), &st) == 0;
        if (inTheWay && S_ISREG(st.st_mode) && attempt == 0 && ::unlink(temporary.c_str()) == 0)
            continue;
        if (inTheWay && !S_ISREG(st.st_mode)) {
            *error = fmt::format("{} is in the way ({}); it is left as it is and {} is not written",
                                 temporary.string(), KindName(st.st_mode), given.string());
        } else {
            *error = fmt::format("cannot create {}: {}", temporary.string(), ErrnoText(e));
        }
        return std::nullopt;
    }
}

SafeFile::SafeFile(fs::path target, fs::path temporary, int fd)
    : target_(std::move(target)), temporary_(std::move(temporary)), fd_(fd) {}

SafeFile::SafeFile(SafeFile&& other) noexcept
    : target_(std::move(other.target_)),
      temporary_(std::move(other.temporary_)),
      fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      error_(std::move(other.error_)),
      ownsTemporary_(std::exchange(other.ownsTemporary_, false)) {}

SafeFile& SafeFile::operator=(SafeFile&& other) noexcept {
    if (this != &other) {
        Abandon();
        target_ = std::move(other.target_);
        temporary_ = std::move(other.temporary_);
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
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            return Fail(fmt::format("cannot write {}: {}", temporary_.string(), ErrnoText(e)));
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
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
    if (::fsync(fd_) != 0) {
        return Fail(fmt::format("cannot sync {}: {}", temporary_.string(), ErrnoText(errno)));
    }
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) {
        return Fail(fmt::format("cannot close {}: {}", temporary_.string(), ErrnoText(errno)));
    }
    // Whatever came to stand at the name while the file was written is not replaced either.
    std::string refused;
    Resolve(target_, refused);
    if (!refused.empty()) return Fail(refused);
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        return Fail(fmt::format("cannot rename {} over {}: {}", temporary_.string(),
                                target_.string(), ErrnoText(errno)));
    }
    ownsTemporary_ = false;  // it is the file now
    // The file is in place and whole; only its survival of a power cut is in doubt.
    if (std::string error = SyncFolderOf(target_); !error.empty()) {
        Log::Warning(
            fmt::format("Folder of {} not synced after writing it: {}", target_.string(), error));
    }
    return true;
}

void SafeFile::Abandon() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    if (ownsTemporary_) ::unlink(temporary_.c_str());
    ownsTemporary_ = false;
    buffer_.clear();
}

std::string WriteWholeFile(const fs::path& target, std::string_view bytes) {
    std::string error;
    std::optional<SafeFile> file = SafeFile::Create(target, &error);
    if (!file) return error;
    if (!file->Write(bytes) || !file->Commit()) return file->Error();
    return {};
}

}  // namespace em
