// The run's screen: a headless run has the screen its window would have (the project's size for
// the scene, or --size, or the input script's "screen"), and a script's pixels, counted from the
// bottom-left corner, land on what is drawn there.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "common/shipped_layout.h"
#include "common/shipped_run.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

struct ScreenCase {
    const char* name;
    glm::ivec2 size;                   // --size, or 0x0 for none
    std::optional<glm::ivec2> script;  // the script's "screen"
    glm::ivec2 expected;               // the screen the docs say the run has
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.name;
}

class RunScreen : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(RunScreen, AScriptedTapLandsOnTheButtonDrawnAtThosePixels) {
    const ScreenCase& c = GetParam();
    const fs::path dir = test::FreshFolder("em_run_screen");
    // The settings button in the menu's top-left corner: on a screen of another shape its
    // middle is elsewhere (on a 1280x720 screen, 540x960's is off the top), so a run on the
    // wrong screen misses it and starts the level instead.
    const std::optional<glm::vec2> at =
        test::ShippedLayout(c.expected, dir / "layout").Middle("MenuCanvas/SettingsButton");
    ASSERT_TRUE(at) << "no settings button on the menu";
    nlohmann::json script = {
        {"events",
         {{{"t", 1.5}, {"down", {at->x, at->y}}}, {{"t", 1.55}, {"up", {at->x, at->y}}}}}};
    if (c.script) script["screen"] = {c.script->x, c.script->y};
    std::ofstream(dir / "tap.json") << script.dump();

    RunOptions o = test::ShippedRun("Game", dir / "save");
    o.width = c.size.x;
    o.height = c.size.y;
    o.frames = 120;
    o.inputScript = dir / "tap.json";
    o.tracePath = dir / "trace.jsonl";
    ASSERT_EQ(test::RunQuietly(o), 0);

    bool tapped = false, started = false;
    std::ifstream trace(o.tracePath);
    for (std::string line; std::getline(trace, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        if (e.value("event", "") == "sound" && e.value("name", "") == "ui_tap") tapped = true;
        if (e.value("event", "") == "level_start") started = true;
    }
    EXPECT_TRUE(tapped) << "the tap at " << at->x << "," << at->y << " hit no button";
    EXPECT_FALSE(started) << "the tap started the run instead";
    fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunScreen,
    ::testing::Values(
        ScreenCase{"the_game_s_own_540x960", {0, 0}, std::nullopt, {540, 960}},
        ScreenCase{"size_on_the_command_line", {800, 1200}, std::nullopt, {800, 1200}},
        ScreenCase{"the_script_s_own_screen", {0, 0}, glm::ivec2{720, 1280}, {720, 1280}},
        ScreenCase{"size_wins_over_the_script", {600, 1000}, glm::ivec2{720, 1280}, {600, 1000}},
        ScreenCase{"a_landscape_screen", {1280, 720}, std::nullopt, {1280, 720}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace em::app
