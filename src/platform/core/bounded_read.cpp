/*
 * Reads a file into memory through POSIX calls while holding it to a kind and a size. ReadBounded
 * checks the name with stat, checks the opened descriptor again with fstat, then counts the bytes
 * as they arrive, because a pipe has no size to ask for and a file can grow. Each way out is a
 * BoundedRead, and the small helpers word its `problem` to follow the file's name.
 */
#include "platform/core/bounded_read.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace em {

namespace {

const char* KindName(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool Allowed(mode_t mode, bool allowPipe) {
    return S_ISREG(mode) || (allowPipe && S_ISFIFO(mode));
}

// `text` stays empty here, so bytes read before a failure are not handed on.
BoundedRead Problem(BoundedRead::Status status, std::string problem) {
    BoundedRead result;
    result.status = status;
    result.problem = std::move(problem);
    return result;
}

BoundedRead NotAllowed(mode_t mode, bool allowPipe) {
    return Problem(
        BoundedRead::Status::Refused,
        fmt::format("is {}, not a regular file{}", KindName(mode), allowPipe ? " or a pipe" : ""));
}

BoundedRead TooLarge(std::size_t size, std::size_t maxBytes) {
    return Problem(BoundedRead::Status::Refused,
                   fmt::format("is {}, more than the {} it may be", DescribeBytes(size),
                               DescribeBytes(maxBytes)));
}

}  // namespace

std::string DescribeBytes(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
    // Exact multiples print whole, others with one decimal: 2048 gives "2048 bytes (2 KiB)" and
    // 1536 gives "1536 bytes (1.5 KiB)".
    const auto in = [&](std::size_t unit, const char* name) {
        const double value = static_cast<double>(bytes) / static_cast<double>(unit);
        return bytes % unit == 0 ? fmt::format("{} bytes ({} {})", bytes, bytes / unit, name)
                                 : fmt::format("{} bytes ({:.1f} {})", bytes, value, name);
    };
    if (bytes >= kGiB) return in(kGiB, "GiB");
    if (bytes >= kMiB) return in(kMiB, "MiB");
    if (bytes >= kKiB) return in(kKiB, "KiB");
    return fmt::format("{} bytes", bytes);
}

BoundedRead ReadBounded(const std::filesystem::path& file, std::size_t maxBytes, bool allowPipe) {
    // The kind is known before opening: opening some devices already does something.
    struct stat before {};
    if (::stat(file.c_str(), &before) != 0) {
        // Saved at once, since later calls may change errno.
        const int e = errno;
        if (e == ENOENT) return Problem(BoundedRead::Status::Missing, "does not exist");
        return Problem(BoundedRead::Status::Failed,
                       fmt::format("cannot be read: {}", std::strerror(e)));
    }
    if (!Allowed(before.st_mode, allowPipe)) return NotAllowed(before.st_mode, allowPipe);
    // Only a regular file's size is meaningful before reading; a pipe is measured in the loop
    // below.
    if (S_ISREG(before.st_mode) && static_cast<uintmax_t>(before.st_size) > maxBytes)
        return TooLarge(static_cast<std::size_t>(before.st_size), maxBytes);

    // Opening a pipe waits here until a writer opens it too. O_CLOEXEC keeps the descriptor out of
    // programs started later.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return Problem(BoundedRead::Status::Failed,
                       fmt::format("cannot be read: {}", std::strerror(errno)));
    }
    // What was opened is what was looked at (the name may have changed in between).
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !Allowed(opened.st_mode, allowPipe)) {
        ::close(fd);
        return NotAllowed(opened.st_mode, allowPipe);
    }
    BoundedRead result;
    if (S_ISREG(opened.st_mode)) result.text.reserve(static_cast<std::size_t>(opened.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero means the end of the file or, for a pipe, that no writer is left.
        if (n == 0) break;
        if (n < 0) {
            // A signal interrupted the read before any data came; nothing is lost by trying again.
            if (errno == EINTR) continue;
            const int e = errno;
            ::close(fd);
            return Problem(BoundedRead::Status::Failed,
                           fmt::format("cannot be read: {}", std::strerror(e)));
        }
        // Checked before appending, so `text` never passes the limit: with a limit of 100 and 60
        // bytes held, 40 more are accepted and 41 are refused.
        if (result.text.size() + static_cast<std::size_t>(n) > maxBytes) {
            ::close(fd);
            return Problem(
                BoundedRead::Status::Refused,
                fmt::format("gives more than the {} it may be", DescribeBytes(maxBytes)));
        }
        result.text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // The status starts as Failed and becomes Read only once the end was reached.
    result.status = BoundedRead::Status::Read;
    return result;
}

}  // namespace em
