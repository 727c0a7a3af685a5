/*
 * Runs shipped scenes inside the test process and compares the trace lines they produce, or the
 * error text when the content is broken. A helper wraps each successful run in a trace capture, so
 * a test sees the lines of that run. The save folder carries state from one run to the next: tests
 * reuse it to show that a preference persists, and use separate ones where runs must match.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"
#include "platform/core/trace.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

// Runs the shipped sandbox headless and returns its trace lines.
std::vector<std::string> RunSandbox(const fs::path& saveDir, uint64_t seed, int64_t frames,
                                    const std::string& scene = "Sandbox") {
    RunOptions o = test::ShippedRun(scene, saveDir);
    o.frames = frames;
    o.seed = seed;
    // The capture has to be open before the run starts and is closed right after it, so that two
    // runs in one test do not mix their lines.
    Trace::BeginCapture();
    const int code = RunGame(o);
    std::vector<std::string> lines = Trace::EndCapture();
    EXPECT_EQ(code, 0);
    return lines;
}

// This is a plain substring search, so a piece must match the trace's field order and number
// format exactly.
bool Has(const std::vector<std::string>& lines, const std::string& piece) {
    for (const auto& l : lines)
        if (l.find(piece) != std::string::npos) return true;
    return false;
}

TEST(SandboxRun, ShowsTemplatesSequencesDestroysAndPreferences) {
    const fs::path save = test::FreshFolder("em_sandbox_run");
    const auto first = RunSandbox(save, 7, 200);
    EXPECT_TRUE(Has(first, R"("event":"run","number":1,"previous":0)"));
    EXPECT_TRUE(Has(first, R"("event":"spawn","name":"Crate2")"));
    // Frame 61 at 60 frames a second is 61 / 60 = 1.016667 s.
    EXPECT_TRUE(Has(first, R"("frame":61,"t":1.016667,"event":"tick","second":1)"));
    EXPECT_TRUE(Has(first, R"("event":"destroyed","gone":true)"));
    const auto second = RunSandbox(save, 7, 10);
    EXPECT_TRUE(Has(second, R"("event":"run","number":2,"previous":1)"))
        << "the preference written by the first run is read back";
    fs::remove_all(save);
}

TEST(SandboxRun, OneSeedGivesTheSameTraceTwice) {
    // The plain sandbox, and the facilities one: physics, particles from the seeded random
    // numbers, tweens.
    for (const char* scene : {"Sandbox", "Facilities"}) {
        SCOPED_TRACE(scene);
        // Each run gets its own fresh folder: with a shared one the second run would read the
        // first's stored run count and its trace would differ.
        const fs::path a = test::FreshFolder("em_sandbox_det_a"),
                       b = test::FreshFolder("em_sandbox_det_b");
        const auto first = RunSandbox(a, 42, 600, scene);
        // Two empty traces would also be equal, so this makes sure there is something to compare.
        EXPECT_GT(first.size(), 5u);
        EXPECT_EQ(first, RunSandbox(b, 42, 600, scene));
        fs::remove_all(a);
        fs::remove_all(b);
    }
}

TEST(SandboxRun, BrokenContentRefusesToStart) {
    const fs::path dir = test::FreshFolder("em_sandbox_broken");
    fs::create_directories(dir / "scenes");
    std::ofstream(dir / "project.json") << R"({"scenes": ["scenes/a.json"]})";
    // The scene is well-formed JSON with an unknown component type, so the refusal has to come
    // from reading the components and not from parsing.
    std::ofstream(dir / "scenes/a.json")
        << R"({"name": "A", "objects": [{"name": "x", "components": [{"type": "NoSuchThing"}]}]})";
    RunOptions o;
    o.headless = true;
    o.frames = 1;
    o.saveDir = dir / "save";
    o.contentDir = dir;
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunGame(o), 2);
    const std::string err = testing::internal::GetCapturedStderr();
    // The message must name both the file and the type, which is what someone needs to find the
    // mistake.
    EXPECT_NE(err.find("scenes/a.json"), std::string::npos) << err;
    EXPECT_NE(err.find("NoSuchThing"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "save" / "preferences.json")) << "nothing was written";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em::app
