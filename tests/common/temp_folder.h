#pragma once
// Temporary folders for tests. Each name carries the process id, so test programs running at
// once (ctest -j, or two builds on one machine) never share a folder.

#include <unistd.h>

#include <filesystem>
#include <string>

namespace em::test {

/// A path under the system's temporary folder, unique to this process; nothing is created.
inline std::filesystem::path TempPath(const std::string& name) {
    return std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
}

/// An empty folder at TempPath(name) (whatever it held before is removed).
inline std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path p = TempPath(name);
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

}  // namespace em::test
