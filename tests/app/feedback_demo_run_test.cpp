/*
 * Runs the FeedbackDemo scene for 600 frames with a trace file, then judges the run by that file
 * alone. The feedback_demo events are gathered in the order they were written and compared by
 * position with the expected steps. After that, single steps are looked up by name to check the
 * numbers recorded with them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/game_app.h"
#include "common/shipped_run.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

// The shipped feedback demo plays every piece of feedback in a fixed order; its trace lines
// show each step with what it left on screen.
TEST(FeedbackDemoRun, TheTraceShowsEveryStepInOrder) {
    const fs::path dir = test::FreshFolder("em_feedback_demo_run");
    RunOptions o = test::ShippedRun("FeedbackDemo", dir / "save");
    o.frames = 600;
    o.tracePath = dir / "trace.jsonl";
    ASSERT_EQ(test::RunQuietly(o), 0);

    std::vector<nlohmann::json> steps;
    std::ifstream in(o.tracePath);
    for (std::string line; std::getline(in, line);) {
        // With exceptions turned off, a line that is not valid JSON gives a discarded value. The
        // is_object test drops it, and also guards value(), which throws on anything but an
        // object.
        nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
        if (j.is_object() && j.value("event", "") == "feedback_demo") steps.push_back(j);
    }
    const std::vector<std::string> expected = {"bar shown",
                                               "HitBlock effect",
                                               "PickHit effect",
                                               "Money effect",
                                               "floating texts",
                                               "flash and hit: life 70, damage 30",
                                               "Explosion effect",
                                               "heal: life 90, no damage number",
                                               "slow motion in",
                                               "slow motion holds",
                                               "slow motion out",
                                               "time back to normal",
                                               "freeze frame",
                                               "freeze frame over",
                                               "flash and hit: life 40, damage 50",
                                               "bar hidden"};
    // This has to stop the test on failure, because the loop below indexes steps up to the
    // expected count. Further steps after the last expected one are allowed.
    ASSERT_GE(steps.size(), expected.size());
    // Finds the first step of that name and returns a reference into steps, which must not change
    // while the result is in use.
    auto step = [&](const std::string& name) -> const nlohmann::json& {
        for (const auto& s : steps)
            if (s["step"] == name) return s;
        static const nlohmann::json none = nlohmann::json::object();
        ADD_FAILURE() << "no step '" << name << "'";
        return none;
    };
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(steps[i]["step"], expected[i]);
    EXPECT_EQ(step("floating texts")["texts"], 2);
    // The life values follow from the step names: 70 is left after a hit of 30, a heal of 20 makes
    // it 90, and the hit of 50 leaves 40.
    EXPECT_EQ(step("Explosion effect")["life"], 70);
    EXPECT_EQ(step("Explosion effect")["damageLabels"], 1) << "the 30 floats";
    EXPECT_EQ(step("heal: life 90, no damage number")["damageLabels"], 0)
        << "the 30 went back to its pool when it had faded, and a heal floats nothing";
    EXPECT_GT(step("Explosion effect")["flashAlpha"].get<double>(), 0.0) << "the flash shows";
    EXPECT_GE(step("Explosion effect")["effects"].get<int>(), 1);
    EXPECT_NEAR(step("slow motion holds")["timeScale"].get<double>(), 0.25, 1e-6);
    // The physics step shrinks with the time scale: 0.02 s times 0.25 is 0.005 s. It has to be
    // back at 0.02 once the freeze frame is over.
    EXPECT_NEAR(step("slow motion holds")["fixedDeltaTime"].get<double>(), 0.005, 1e-6);
    EXPECT_EQ(step("time back to normal")["timeScale"], 1.0);
    EXPECT_EQ(step("freeze frame")["timeScale"], 0.0);
    EXPECT_EQ(step("freeze frame over")["timeScale"], 1.0);
    EXPECT_EQ(step("freeze frame over")["fixedDeltaTime"], 0.02);
    EXPECT_EQ(step("flash and hit: life 40, damage 50")["life"], 40);
    EXPECT_EQ(step("flash and hit: life 40, damage 50")["damageLabels"], 1);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em::app
