#pragma once
// Headless runs of the shipped content, for tests of the whole program.

#include <filesystem>
#include <string>

#include "app/run_options.h"
#include "common/temp_folder.h"

namespace em::test {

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
