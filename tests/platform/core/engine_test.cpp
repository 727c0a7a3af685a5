#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/temp_folder.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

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

}  // namespace
}  // namespace em

namespace em {
namespace {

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

}  // namespace
}  // namespace em
