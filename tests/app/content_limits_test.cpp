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

// Damages one number at a time in a copy of the shipped content and checks that the load refuses
// it. The suite makes the copy once; for each Edit the test reads the file, swaps the number in
// its text, loads the whole copy and writes the shipped text back. Since the edits share that
// copy, one left in place would add its error to the next load, which must report exactly one. A
// last load checks that the copy is whole again.
struct Edit {
    const char* file;  // under content/
    const char* key;   // the number after its first occurrence is replaced
    const char* value;
    const char* error;  // "file: /json/path: what"
};

// `text` with the number after the first `"key": ` replaced by `value`; empty when none.
std::string Replaced(const std::string& text, const std::string& key, const std::string& value) {
    // The number is replaced in the raw text, so the rest of the file stays byte for byte the
    // same. The marker needs exactly one space after the colon: with the value -5, `"baseYear":
    // 10,` becomes `"baseYear": -5,`.
    const std::string marker = "\"" + key + "\": ";
    const size_t at = text.find(marker);
    if (at == std::string::npos) return {};
    const size_t begin = at + marker.size();
    // A number that runs to the end of the text gives npos here; the count passed to replace is
    // then huge and is cut off at the end of the string.
    const size_t end = text.find_first_not_of("-+.0123456789eE", begin);
    // Nothing numeric follows the key, for example a string or an object, so there is no number to
    // replace.
    if (end == begin) return {};
    std::string edited = text;
    edited.replace(begin, end - begin, value);
    return edited;
}

// Binary mode keeps line endings as they are, so writing the text back restores the same bytes. A
// file that cannot be opened reads as empty.
std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ShippedContentLimits : public ::testing::Test {
  protected:
    // Runs once for the suite, not before each test, so the content tree is copied a single time.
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
    // The errors are matched as parts of the message; those ending in "is outside" leave the
    // limits open, while two spell them out. The message prints the parsed number rather than the
    // source text, hence 1e30 is expected back as 1e+30.
    const Edit edits[] = {
        {kLevel, "_evolutionUnitValue", "-2147483648",
         "/overrides/GateArea/leftGateParameters/_evolutionUnitValue: -2147483648 is outside "
         "the limits of this field, 0 to 1000000"},
        {kLevel, "takeIfFailed", "-2147483648",
         "/overrides/MiningGate/takeIfFailed: -2147483648 is outside"},
        {kLevel, "_pickLvl", "-2147483648",
         "/overrides/MiningGate/_pickLvl: -2147483648 is outside"},
        {kLevel, "losePerMine", "2147483647", "/losePerMine: 2147483647 is outside"},
        {kLevel, "baseYear", "-5", "/components/0/baseYear: -5 is outside"},
        {"scenes/game.json", "playerSpeed", "0",
         "/playerSpeed: 0 is outside the limits of this field, 0.5 to 100"},
        {"scenes/game.json", "playerSpeed", "-8", "/playerSpeed: -8 is outside"},
        {"scenes/game.json", "playerSpeed", "1e30", "/playerSpeed: 1e+30 is outside"},
        {"data/game/UpgradeGemValue.json", "increaseValuePerLevel", "1e30",
         "/increaseValuePerLevel: 1e+30 is outside"},
        {"data/game/UpgradeGemValue.json", "baseMoneyCost", "-150",
         "/baseMoneyCost: -150 is outside"},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(std::string(e.file) + " " + e.key + " " + e.value);
        const fs::path file = copy_ / e.file;
        const std::string shipped = ReadText(file);
        const std::string edited = Replaced(shipped, e.key, e.value);
        // Stops if a key was renamed or is no longer a number; going on would write an empty file
        // and fail for an unrelated reason.
        ASSERT_FALSE(edited.empty()) << "the shipped file has no number for " << e.key;
        // The stream is a temporary that closes at the end of the statement, so the edit is on
        // disk before the load reads it.
        std::ofstream(file, std::ios::binary) << edited;
        const LoadResult result = ContentDatabase::Load(copy_);
        // Restored before the assertions, because a failing ASSERT returns from the test at once.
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
