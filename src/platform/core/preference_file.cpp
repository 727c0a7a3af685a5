#include "platform/core/preference_file.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <system_error>

#include "platform/core/bounded_read.h"
#include "platform/core/log.h"

namespace em {

namespace {

namespace fs = std::filesystem;

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
    fs::path result = file;
    result += std::string(suffix);
    return result;
}

std::string UtcStamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    ::gmtime_r(&now, &utc);
    return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", utc.tm_year + 1900, utc.tm_mon + 1,
                       utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
}

// The regular file a link at `file` names, or `file` itself for anything else (a link to
// nothing or to something that is not a file stays the name it is: loading sets it aside or
// finds nothing, and saving refuses it).
fs::path FileBehind(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    const fs::path resolved = fs::canonical(file, ec);
    if (ec || !fs::is_regular_file(fs::status(resolved, ec))) return file;
    return resolved;
}

}  // namespace

DiskPreferenceFile::DiskPreferenceFile(fs::path file)
    : name_(std::move(file)), paths_(FileBehind(name_)) {}

PreferenceFile::Loaded DiskPreferenceFile::Load(std::size_t maxBytes) {
    // Only a crash between writing and renaming leaves this; the file itself is then intact.
    // Anything but a regular file there is left for the save to refuse, naming it.
    const fs::path& leftover = paths_.temporary;
    struct stat st {};
    if (::lstat(leftover.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::unlink(leftover.c_str()) != 0) {
        Log::Warning(fmt::format("Leftover {} cannot be removed: {}", leftover.string(),
                                 std::strerror(errno)));
    }

    BoundedRead read = ReadBounded(paths_.file, maxBytes, /*allowPipe=*/false);
    Loaded loaded;
    switch (read.status) {
        case BoundedRead::Status::Read:
            loaded.state = Loaded::State::Text;
            loaded.text = std::move(read.text);
            break;
        case BoundedRead::Status::Missing:
            loaded.state = Loaded::State::Absent;
            break;
        case BoundedRead::Status::Refused:
            loaded.state = Loaded::State::Unusable;
            loaded.problem = std::move(read.problem);
            break;
        case BoundedRead::Status::Failed:
            loaded.state = Loaded::State::Unreachable;
            loaded.problem = std::move(read.problem);
            break;
    }
    return loaded;
}

std::string DiskPreferenceFile::SetAside(std::string& where) {
    const std::string stamp = UtcStamp();
    fs::path target = WithSuffix(paths_.file, ".damaged-" + stamp);
    std::error_code ec;
    for (int counter = 2; fs::exists(fs::symlink_status(target, ec)); ++counter)
        target = WithSuffix(paths_.file, fmt::format(".damaged-{}-{}", stamp, counter));
    fs::rename(paths_.file, target, ec);
    if (ec) return fmt::format("it cannot be set aside as {} ({})", target.string(), ec.message());
    where = target.string();
    return {};
}

std::string DiskPreferenceFile::Save(std::string_view text) {
    std::error_code ec;
    fs::create_directories(paths_.folder, ec);
    if (ec) return fmt::format("cannot create folder {}: {}", paths_.folder.string(), ec.message());
    return WriteWholeFile(paths_, text);
}

}  // namespace em
