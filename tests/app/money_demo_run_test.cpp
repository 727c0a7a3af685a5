#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_app.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

int StoredMoney(const fs::path& save) {
    std::ifstream in(save / "preferences.json");
    const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    return j.is_object() && j.contains("MoneyData_Value") ? j["MoneyData_Value"].get<int>() : -1;
}

// The shipped money scene earns every second and spends every third: what a run leaves in the
// save folder, the next run starts from.
TEST(MoneyDemoRun, MoneyIsAddedSpentAndStoredAcrossRuns) {
    const fs::path save = fs::temp_directory_path() / "em_money_demo_run";
    fs::remove_all(save);
    RunOptions o;
    o.headless = true;
    o.seconds = 4.0;
    o.scene = "MoneyDemo";
    o.saveDir = save;
    o.contentDir = fs::path(EM_SOURCE_DIR) / "content";
    testing::internal::CaptureStdout();
    ASSERT_EQ(RunGame(o), 0);
    const int first = StoredMoney(save);
    ASSERT_EQ(RunGame(o), 0);
    testing::internal::GetCapturedStdout();
    const int second = StoredMoney(save);
    EXPECT_GT(first, 0);
    EXPECT_EQ(second, 2 * first) << "the second run carried on from the first's balance";
    fs::remove_all(save);
}

}  // namespace
}  // namespace em::app
