#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"
#include "platform/audio/sound_recipes.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

// The showcase scene loads (its UI clips are checked against the objects they drive, its
// pictures decoded) and its jukebox plays every sound once in nine seconds: a headless run
// hears nothing but traces each one, in order.
TEST(UiShowcaseRun, EverySoundIsTracedInTurn) {
    const fs::path dir = test::FreshFolder("em_ui_showcase_run");
    RunOptions o = test::ShippedRun("UiShowcase", dir);
    o.seconds = 8.9;
    o.tracePath = dir / "trace.jsonl";
    ASSERT_EQ(test::RunQuietly(o), 0);

    std::vector<std::string> played;
    std::ifstream in(o.tracePath);
    for (std::string line; std::getline(in, line);) {
        const std::string key = "\"event\":\"sound\",\"name\":\"";
        const size_t at = line.find(key);
        if (at == std::string::npos) continue;
        const size_t begin = at + key.size();
        played.push_back(line.substr(begin, line.find('"', begin) - begin));
    }
    const auto recipes = SoundRecipeNames();
    EXPECT_EQ(played, std::vector<std::string>(recipes.begin(), recipes.end()));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em::app
