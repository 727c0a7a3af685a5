/*
 * Writes small project.json files to a temporary directory, loads them through
 * LoadDisplaySettings, and checks both the resulting settings and the problems reported. The first
 * test carries the settings on into app::WindowOptionsFor, where run options are laid over them
 * for a named scene. The second feeds one faulty window object at a time and expects one message
 * plus default values.
 */
#include "platform/content/display_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "app/game_app.h"

namespace em {
namespace {

namespace fs = std::filesystem;

class DisplaySettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test name and process id keep directories apart when tests run in parallel
        // processes. current_test_info() is null outside a running test, so the path is built
        // here.
        root_ = fs::temp_directory_path() /
                ("em-display-" +
                 std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
                 std::to_string(::getpid()));
        fs::create_directories(root_);
    }
    void TearDown() override {
        // With an error_code, remove_all reports failure without throwing, so a failed cleanup
        // doesn't fail the test.
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    DisplaySettings Load(const std::string& window, std::vector<std::string>& problems) {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // it is read. Opening truncates, so a second Load in one test replaces the first file. The
        // text in window is pasted in unquoted and must itself be a JSON value.
        std::ofstream(root_ / "project.json")
            << R"({ "scenes": [], /* the game */ "window": )" << window << " }";
        return LoadDisplaySettings(root_, problems);
    }
    fs::path root_;
};

TEST_F(DisplaySettingsTest, TheProjectSizeIsThePortraitGameAndScenesMayOpenTheirOwnWay) {
    std::vector<std::string> problems;
    const DisplaySettings d =
        Load(R"({ "size": [540, 960], "aa": "fxaa", "msaa": 0, "shadows": false,
        "resizable": false, "sceneSizes": { "Sandbox": [1280, 720] } })",
             problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(d.SizeFor("Game"), glm::ivec2(540, 960));
    EXPECT_EQ(d.SizeFor("Sandbox"), glm::ivec2(1280, 720));

    app::RunOptions run;
    run.screenshot = "x.png";
    WindowOptions wo = app::WindowOptionsFor(run, d, "Game");
    EXPECT_EQ(glm::ivec2(wo.width, wo.height), glm::ivec2(540, 960));
    EXPECT_TRUE(wo.fitToDisplay);
    EXPECT_EQ(wo.msaaSamples, 0);
    EXPECT_EQ(wo.antiAliasing, AntiAliasing::Fxaa);
    EXPECT_FALSE(wo.shadows);
    EXPECT_FALSE(wo.resizable);
    run.width = 300;  // --size 300x200 wins over the project, exactly
    run.height = 200;
    run.msaa = 4;
    wo = app::WindowOptionsFor(run, d, "Sandbox");
    EXPECT_EQ(glm::ivec2(wo.width, wo.height), glm::ivec2(300, 200));
    EXPECT_FALSE(wo.fitToDisplay);
    EXPECT_EQ(wo.msaaSamples, 4);
    EXPECT_EQ(wo.antiAliasing, AntiAliasing::Msaa) << "--msaa N alone asks for multisampling";
    // run.msaa is still 4 here and the project still says fxaa, so Off can only come from this
    // field.
    run.antiAliasing = AntiAliasing::Off;  // --aa wins over both
    EXPECT_EQ(app::WindowOptionsFor(run, d, "Game").antiAliasing, AntiAliasing::Off);
    // "auto" leaves the choice to the window, which knows the renderer.
    const DisplaySettings automatic = Load(R"({ "aa": "auto" })", problems);
    // False means that no mode is set, which differs from AntiAliasing::Off.
    EXPECT_FALSE(app::WindowOptionsFor(app::RunOptions{}, automatic, "Game").antiAliasing);
    // llvmpipe is Mesa's software rasterizer, which gets the Fxaa choice; a hardware renderer gets
    // Msaa.
    EXPECT_EQ(AutoAntiAliasing("llvmpipe (LLVM 15.0.6, 256 bits)"), AntiAliasing::Fxaa);
    EXPECT_EQ(AutoAntiAliasing("AMD Radeon RX 6600"), AntiAliasing::Msaa);
}

TEST_F(DisplaySettingsTest, BadValuesAreNamedWithTheirKeyAndTheRestIsKept) {
    const struct {
        const char* window;
        const char* says;
    } cases[] = {
        {R"({ "size": [540] })", "/window/size: expected a size"},
        {R"({ "size": [0, 960] })", "outside 1..16384"},
        {R"({ "msaa": 64 })", "/window/msaa: expected a sample count"},
        {R"({ "aa": "smaa" })", "/window/aa: expected \"auto\", \"fxaa\""},
        {R"({ "shadows": "yes" })", "/window/shadows: expected true or false"},
        {R"({ "sceneSizes": { "Sandbox": "wide" } })", "/window/sceneSizes/Sandbox"},
        {R"({ "fullscreen": true })", "unknown key 'fullscreen'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        std::vector<std::string> problems;
        const DisplaySettings d = Load(c.window, problems);
        // Stops the test on a wrong count, since problems[0] below needs an entry.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find("project.json"), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.says), std::string::npos) << problems[0];
        // A bad size is dropped whole: [0, 960] leaves 540x960, not a mix of both.
        EXPECT_EQ(d.size, glm::ivec2(540, 960)) << "what was not read keeps its default";
    }
}

}  // namespace
}  // namespace em
