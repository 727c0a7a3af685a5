#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/game_app.h"
#include "common/shipped_run.h"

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
    const fs::path save = test::FreshFolder("em_money_demo_run");
    RunOptions o = test::ShippedRun("MoneyDemo", save);
    o.seconds = 4.0;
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
