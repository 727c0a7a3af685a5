#pragma once
// Reading a whole file that a person or another program hands the game, with a limit: a file
// larger than the limit is refused from its size alone, a pipe is read once and refused as soon
// as it gives more, and anything that is neither a regular file nor (where allowed) a pipe (a
// device above all, which may never end) is refused without being opened.

#include <cstddef>
#include <filesystem>
#include <string>

namespace em {

/// What ReadBounded found.
struct BoundedRead {
    enum class Status {
        Read,     ///< `text` holds the whole file
        Missing,  ///< nothing at the name
        Refused,  ///< not a regular file or an allowed pipe, or larger than the limit
        Failed,   ///< the system would not open or read it
    };
    Status status = Status::Failed;
    std::string text;
    /// Why it was not read, as the end of a sentence that starts with the file's name: "is a
    /// character device, not a regular file or a pipe", "is 1073741824 bytes (1 GiB), more than
    /// the 16777216 (16 MiB) it may be", "cannot be read: Permission denied". Empty when read.
    std::string problem;

    bool Ok() const { return status == Status::Read; }
};

/// Reads `file` whole when it is a regular file, or a pipe if `allowPipe`, of at most
/// `maxBytes` bytes. Blocks on a pipe until its writer ends it (or it passes the limit).
BoundedRead ReadBounded(const std::filesystem::path& file, std::size_t maxBytes, bool allowPipe);

/// "16777216 (16 MiB)": a size as a message names it.
std::string DescribeBytes(std::size_t bytes);

}  // namespace em
