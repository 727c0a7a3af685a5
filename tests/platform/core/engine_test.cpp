#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

#include "common/temp_folder.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/physics/physics_system.h"
#include "platform/render/render_registry.h"
#include "platform/tween/transform_tweens.h"

namespace em {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
    fs::path dir = test::TempPath("em_engine_test_" + name);
    fs::remove_all(dir);
    return dir;
}

TEST(EnginePreferences, ChangesAreOnDiskAtTheEndOfTheFrame) {
    const fs::path dir = FreshDir("flush");
    {
        Engine engine({.seed = 1, .saveDir = dir});
        Prefs::SetInt("CurrentLevelID", 4);
        EXPECT_FALSE(fs::exists(dir / "preferences.json")) << "not before the frame ends";
        engine.RunFrame(1.0 / 60.0);
        EXPECT_TRUE(fs::exists(dir / "preferences.json"));
        Prefs::SetString("Name", "Ann");  // changed in the last frame: written at exit
    }
    Engine next({.seed = 1, .saveDir = dir});
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID"), 4);
    EXPECT_EQ(Prefs::GetString("Name"), "Ann");
    fs::remove_all(dir);
}

TEST(EnginePreferences, DamagedFileIsSetAsideAndTheGameStartsFresh) {
    const fs::path dir = FreshDir("damaged");
    fs::create_directories(dir);
    std::ofstream(dir / "preferences.json") << "{\"MoneyData_Value\": 12";  // cut short
    LogCapture log;
    Engine engine({.seed = 1, .saveDir = dir});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "preferences.json"));
    EXPECT_FALSE(Prefs::HasKey("MoneyData_Value"));
    Prefs::SetInt("MoneyData_Value", 5);
    engine.RunFrame(1.0 / 60.0);
    int setAside = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".damaged-") != std::string::npos) ++setAside;
    EXPECT_EQ(setAside, 1) << "the damaged bytes are kept beside the new file";
    fs::remove_all(dir);
}

// The step cap: due steps beyond it are dropped with one warning, and a tiny step length
// costs at most the cap, never a stalled frame.
struct StepCapCase {
    const char* name;
    float fixedDeltaTime;
    float timeScale;
    double frame;
    int expectedSteps;
    bool warns;
};
void PrintTo(const StepCapCase& c, std::ostream* os) {
    *os << c.name;
}
class StepCap : public ::testing::TestWithParam<StepCapCase> {};

TEST_P(StepCap, DropsWhatTheCapCannotRun) {
    const StepCapCase& c = GetParam();
    TimeState state;
    state.fixedDeltaTime = c.fixedDeltaTime;
    state.timeScale = c.timeScale;
    FrameClock clock;
    LogCapture log;
    EXPECT_EQ(clock.BeginFrame(state, c.frame), c.expectedSteps);
    EXPECT_EQ(log.Count(LogLevel::Warning), c.warns ? 1u : 0u);
    if (!c.warns) return;
    // The dropped time is gone: the next ordinary frame runs what it is due, silently.
    log.Clear();
    state.timeScale = 1.0f;
    state.fixedDeltaTime = 0.02f;
    EXPECT_EQ(clock.BeginFrame(state, 0.02), 1);
    EXPECT_EQ(clock.BeginFrame(state, 100.0), 16) << "a hitch is clamped to maximumDeltaTime";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StepCap,
    ::testing::Values(StepCapCase{"ordinary frame", 0.02f, 1.0f, 1.0 / 60.0, 0, false},
                      StepCapCase{"longest frame at scale 1", 0.02f, 1.0f, 1.0 / 3.0, 16, false},
                      StepCapCase{"fast forward", 0.02f, 10.0f, 1.0 / 3.0, 20, true},
                      StepCapCase{"tiny step length", 1e-9f, 1.0f, 1.0 / 60.0, 20, true}),
    [](const auto& info) {
        std::string n = info.param.name;
        for (char& ch : n)
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return n;
    });

// A realigned clock steps as a fresh one would: the leftover towards the next step, which
// earlier frames and time scales leave behind, is dropped.
TEST(FrameClockRealign, StepsFallAsFromAFreshStartWhateverWasLeftOver) {
    const auto stepsOfFrames = [](TimeState& state, FrameClock& clock, int frames) {
        std::vector<int> steps;
        for (int i = 0; i < frames; ++i)
            steps.push_back(clock.BeginFrame(state, 1.0 / 60.0));
        return steps;
    };
    TimeState freshState;
    FrameClock fresh;
    const std::vector<int> expected = stepsOfFrames(freshState, fresh, 12);

    TimeState state;
    FrameClock clock;
    state.timeScale = 0.5f;  // a slowed frame leaves half a frame towards the next step
    stepsOfFrames(state, clock, 1);
    state.timeScale = 1.0f;
    EXPECT_NE(stepsOfFrames(state, clock, 12), expected) << "the remainder shows without it";
    state.timeScale = 0.5f;
    stepsOfFrames(state, clock, 1);
    state.timeScale = 1.0f;
    state.realignSteps = true;
    EXPECT_EQ(stepsOfFrames(state, clock, 12), expected);
    EXPECT_FALSE(state.realignSteps) << "taken once";
}

// The facilities' facades reach the engine's parts without naming the engine: what the engine
// installs must be exactly its own, and must be handed back when an engine made inside another
// goes (tests nest engines; a stale pointer here is a use after free in the next test).
struct EngineParts {
    const void* input;
    const void* physics;
    const void* tweens;
    const void* renderables;
    const void* scene;
    const void* time;
};
EngineParts FacadesSee() {
    return {&Input::State(), &Physics::System(), &Tweens::Engine(),
            &Renderables(),  &ActiveScene(),     &Time::State()};
}
EngineParts PartsOf(Engine& e) {
    return {&e.GetInput(),    &e.GetPhysics(),  &e.Tweens(),
            &e.Renderables(), &e.ActiveScene(), &e.GetTime()};
}
void ExpectSame(const EngineParts& seen, const EngineParts& owned, const char* when) {
    EXPECT_EQ(seen.input, owned.input) << when;
    EXPECT_EQ(seen.physics, owned.physics) << when;
    EXPECT_EQ(seen.tweens, owned.tweens) << when;
    EXPECT_EQ(seen.renderables, owned.renderables) << when;
    EXPECT_EQ(seen.scene, owned.scene) << when;
    EXPECT_EQ(seen.time, owned.time) << when;
}

TEST(EngineFacades, AnEngineInsideAnotherHandsTheFacadesBackWhenItGoes) {
    Engine outer;
    ExpectSame(FacadesSee(), PartsOf(outer), "outer alone");
    {
        Engine inner;
        ExpectSame(FacadesSee(), PartsOf(inner), "inner living");
        inner.ResetScene("Replaced");  // the replaced scene is the one core reaches
        EXPECT_EQ(&ActiveScene(), &inner.ActiveScene());
    }
    ExpectSame(FacadesSee(), PartsOf(outer), "inner gone");
}

// Used with no engine, each facade says which one was used instead of reading a null pointer.
struct NoEngineCase {
    const char* facade;
    std::function<void()> use;
};

TEST(EngineFacades, WithoutAnEngineEachFacadeNamesItselfInTheError) {
    ASSERT_FALSE(Engine::Exists());
    const NoEngineCase cases[] = {
        {"Input", [] { (void)Input::GetPointerDown(); }},
        {"Physics",
         [] {
             Physics::SetGravity({0.0f, -1.0f, 0.0f});
         }},
        {"Tweens", [] { (void)Tweens::Engine(); }},
        {"Renderables", [] { (void)Renderables(); }},
    };
    for (const NoEngineCase& c : cases) {
        try {
            c.use();
            ADD_FAILURE() << c.facade << ": no error";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.facade), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("no engine"), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW((void)Time::DeltaTime(), std::logic_error);
}

}  // namespace
}  // namespace em
