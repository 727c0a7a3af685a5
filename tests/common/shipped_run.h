#pragma once
// Headless runs of the shipped content, for tests of the whole program.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/game_app.h"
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

/// Runs the game with `o`, keeping its summary line off the test's output; returns its exit code.
inline int RunQuietly(const app::RunOptions& o) {
    testing::internal::CaptureStdout();
    const int code = app::RunGame(o);
    testing::internal::GetCapturedStdout();
    return code;
}

}  // namespace em::test
