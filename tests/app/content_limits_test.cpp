// The shipped content with one gameplay number pushed past its limits: the load refuses it,
// naming the file and the JSON path, before anything plays with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/game_app.h"
#include "common/temp_folder.h"
#include "platform/content/content.h"

namespace em {
namespace {

namespace fs = std::filesystem;

struct Edit {
    const char* file;     // under content/
    const char* written;  // as shipped (its first occurrence is replaced)
    const char* edited;
    const char* error;  // "file: /json/path: what"
};

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedContentLimits : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        app::RegisterGameTypes();
        copy_ = test::FreshFolder("em-content-limits");
        fs::copy(fs::path(EM_SOURCE_DIR) / "content", copy_, fs::copy_options::recursive);
    }
    static void TearDownTestSuite() { fs::remove_all(copy_); }
    static fs::path copy_;
};
fs::path ShippedContentLimits::copy_;

TEST_F(ShippedContentLimits, ANumberOutsideItsLimitsIsRefusedWithItsFileAndPath) {
    constexpr const char* kLevel = "templates/levels/level1.json";
    const Edit edits[] = {
        {kLevel, R"("_evolutionUnitValue": 20)", R"("_evolutionUnitValue": -2147483648)",
         "/overrides/GateArea/leftGateParameters/_evolutionUnitValue: -2147483648 is outside "
         "the limits of this field, 0 to 1000000"},
        {kLevel, R"("takeIfFailed": 30)", R"("takeIfFailed": -2147483648)",
         "/overrides/MiningGate/takeIfFailed: -2147483648 is outside"},
        {kLevel, R"("_pickLvl": 1,)", R"("_pickLvl": -2147483648,)",
         "/overrides/MiningGate/_pickLvl: -2147483648 is outside"},
        {kLevel, R"("losePerMine": 5)", R"("losePerMine": 2147483647)",
         "/losePerMine: 2147483647 is outside"},
        {kLevel, R"("baseYear": 0)", R"("baseYear": -5)", "/components/0/baseYear: -5 is outside"},
        {"scenes/game.json", R"("playerSpeed": 8)", R"("playerSpeed": 0)",
         "/playerSpeed: 0 is outside the limits of this field, 0.5 to 100"},
        {"scenes/game.json", R"("playerSpeed": 8)", R"("playerSpeed": -8)",
         "/playerSpeed: -8 is outside"},
        {"scenes/game.json", R"("playerSpeed": 8)", R"("playerSpeed": 1e30)",
         "/playerSpeed: 1e+30 is outside"},
        {"data/game/UpgradeGemValue.json", R"("increaseValuePerLevel": 25)",
         R"("increaseValuePerLevel": 1e30)", "/increaseValuePerLevel: 1e+30 is outside"},
        {"data/game/UpgradeGemValue.json", R"("baseMoneyCost": 150)", R"("baseMoneyCost": -150)",
         "/baseMoneyCost: -150 is outside"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.file) + " " + e.edited);
        const fs::path file = copy_ / e.file;
        const std::string shipped = ReadText(file);
        const size_t at = shipped.find(e.written);
        ASSERT_NE(at, std::string::npos) << "the shipped file no longer has " << e.written;
        std::string edited = shipped;
        edited.replace(at, std::string(e.written).size(), e.edited);
        std::ofstream(file, std::ios::binary) << edited;
        const LoadResult result = ContentDatabase::Load(copy_);
        std::ofstream(file, std::ios::binary) << shipped;
        ASSERT_FALSE(result.Ok());
        ASSERT_EQ(result.errors.size(), 1u) << result.FormatErrors();
        EXPECT_EQ(result.errors[0].file, e.file);
        const std::string text = result.errors[0].ToString();
        EXPECT_NE(text.find(e.error), std::string::npos) << text;
    }
    EXPECT_TRUE(ContentDatabase::Load(copy_).Ok()) << "every file is as shipped again";
}

}  // namespace
}  // namespace em
