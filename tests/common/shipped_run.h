#pragma once
// Headless runs of the shipped content, for tests of the whole program.

#include <filesystem>
#include <string>

#include "app/run_options.h"

namespace em::test {

/// An empty folder under the system's temporary folder (whatever it held before is removed).
inline std::filesystem::path FreshFolder(const std::string& name) {
    const std::filesystem::path p = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p;
}

/// Options for a headless run of `scene` ("" = the first) from the content/ of this tree,
/// saving into `saveDir`; the caller sets how long it runs.
inline app::RunOptions ShippedRun(const std::string& scene, const std::filesystem::path& saveDir) {
    app::RunOptions o;
    o.headless = true;
    o.scene = scene;
    o.saveDir = saveDir;
    o.contentDir = std::filesystem::path(EM_SOURCE_DIR) / "content";
    return o;
}

}  // namespace em::test
