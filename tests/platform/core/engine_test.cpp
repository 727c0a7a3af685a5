#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace em {
namespace {

namespace fs = std::filesystem;

fs::path FreshDir(const std::string& name) {
    fs::path dir = fs::temp_directory_path() /
                   ("em_engine_test_" + name + "_" +
                    std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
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
