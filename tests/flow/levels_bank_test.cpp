/*
 * Loads a small catalogue from disk and checks how a level number becomes a chapter and sub-level,
 * first straight through the list and then round the looped part. The number is kept in the
 * preference store, so the tests write it there or set it through the bank and read the results
 * back. Init has to run before lookups: it builds the looped list and replaces stored numbers that
 * are outside the limits.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "flow/levels_bank.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// Chapter A: a0 (not looped), a1, a2; chapter B: b0, b1 (not looped). Five sub-levels in the
// first pass; the looping phase plays a1, a2, b0.
class LevelsBankTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterLevelTypes();
        result = ContentDatabase::Load(fs::path(EM_SOURCE_DIR) / "tests/data/flow/catalogue");
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use bank
        // without a null check.
        ASSERT_TRUE(result.Ok()) << result.FormatErrors();
        bank = AssetRegistry::Find<LevelsBank>("Levels");
        ASSERT_NE(bank, nullptr);
    }
    LevelData* Sub(const char* name) { return AssetRegistry::Find<LevelData>(name); }

    Engine engine;  // a memory-only preference store
    LoadResult result;
    LevelsBank* bank = nullptr;
};

TEST_F(LevelsBankTest, LevelNumbersMapOntoFirstPassThenLoopedSubLevels) {
    bank->Init();
    EXPECT_EQ(bank->GetTotalLevelsCountNoLooped(), 5);
    EXPECT_EQ(bank->GetTotalLevelsCountLooped(), 3);
    struct Case {
        int level, chapter, subLevel;
        const char* name;
    };
    // From level 5 on, (level - 5) mod 3 picks among a1, a2 and b0: 7 gives 2, b0, and 8 gives 0,
    // a1 again. The sub-level index counts within the looped chapter, where a0 is left out, so a1
    // has index 0 there. A negative number reads as the first level.
    const Case cases[] = {{0, 0, 0, "a0"}, {2, 0, 2, "a2"}, {3, 1, 0, "b0"},
                          {4, 1, 1, "b1"}, {5, 0, 0, "a1"}, {6, 0, 1, "a2"},
                          {7, 1, 0, "b0"}, {8, 0, 0, "a1"}, {-1, 0, 0, "a0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        bank->SetCurrentLevelID(c.level);
        EXPECT_EQ(bank->CurrentLevelID(), c.level) << "read back from the preference store";
        EXPECT_EQ(bank->CurrentChapterID(), c.chapter);
        EXPECT_EQ(bank->CurrentSubLevelID(), c.subLevel);
        ASSERT_NE(bank->GetCurrentSubLevel(), nullptr);
        EXPECT_EQ(bank->GetCurrentSubLevel()->Name(), c.name);
    }
}

TEST_F(LevelsBankTest, SubLevelStatesAreWrittenForTheCurrentChapterOnly) {
    using S = LevelData::LevelState;
    bank->Init();
    // Level 3 is b0, the first of chapter B: it becomes current, b1 after it is not done, and
    // chapter A gets no key at all.
    bank->SetCurrentLevelID(3);
    bank->UpdateSubLevelsState();
    EXPECT_EQ(Prefs::GetInt("LevelData_b0_CurrentState", -1), static_cast<int>(S::Current));
    EXPECT_EQ(Prefs::GetInt("LevelData_b1_CurrentState", -1), static_cast<int>(S::NotDone));
    EXPECT_FALSE(Prefs::HasKey("LevelData_a0_CurrentState"));
    // Level 6 is (6 - 5) mod 3 = 1, so a2 is current and a1 before it counts as done. The a0 key
    // stays absent because the looped chapter does not contain it.
    bank->SetCurrentLevelID(6);  // looping: chapter A without a0
    bank->UpdateSubLevelsState();
    EXPECT_EQ(Sub("a1")->CurrentState(), S::Done);
    EXPECT_EQ(Sub("a2")->CurrentState(), S::Current);
    EXPECT_FALSE(Prefs::HasKey("LevelData_a0_CurrentState"));
}

TEST_F(LevelsBankTest, NextChapterWrapsInEachPhase) {
    bank->Init();
    // Level 4 lies in the last first-pass chapter, so the next one wraps to the full chapter A.
    // Level 7 wraps to the looped copy of A, which begins at a1.
    bank->SetCurrentLevelID(4);
    EXPECT_EQ(bank->GetNextChapter()->Name(), "A");
    bank->SetCurrentLevelID(7);
    EXPECT_EQ(bank->GetNextChapter(), bank->LoopedChapters()[0]);
    EXPECT_EQ(bank->LoopedChapters()[0]->subLevels.front()->Name(), "a1");
}

TEST_F(LevelsBankTest, FirstPassLookupsAtLevelMinusOneWalkNoStep) {
    bank->Init();
    bank->SetCurrentLevelID(-1);
    EXPECT_EQ(bank->GetSubLevel(-1)->Name(), "a0");
    EXPECT_EQ(bank->GetChapter(-1)->Name(), "A");
    // (-1 mod 5) + 1 is not 5: the sub-level after the current one (a0), not a wrap to a0.
    EXPECT_EQ(bank->GetNextSubLevel()->Name(), "a1");
    bank->SetCurrentLevelID(4);
    EXPECT_EQ(bank->GetNextSubLevel()->Name(), "a0") << "after the last one: the first";
    // (2 mod 5) + 1 = 3, the fourth sub-level counted across chapters, which is b0.
    bank->SetCurrentLevelID(2);
    EXPECT_EQ(bank->GetNextSubLevel()->Name(), "b0") << "on into the next chapter";
}

TEST_F(LevelsBankTest, FreshInstallStartsAtZeroAndStoredNumbersAreRestored) {
    bank->Init();
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 0) << "written during Init";
    Prefs::SetInt("CurrentLevelID", 7);
    // A second Init picks up the number written behind the bank's back.
    bank->Init();
    EXPECT_EQ(bank->PlacedLevelID(), 7);
    EXPECT_EQ(bank->GetCurrentSubLevel()->Name(), "b0");
}

TEST_F(LevelsBankTest, ALevelNumberThatIsNotAnIntIsTreatedAsAbsent) {
    // The key exists but holds text, so the bank warns, falls back to 0 and overwrites the entry
    // with an int.
    Prefs::SetString("CurrentLevelID", "seven");
    LogCapture log;
    bank->Init();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "CurrentLevelID"));
    EXPECT_EQ(bank->PlacedLevelID(), 0);
    EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -1), 0);
}

// An edited save: numbers outside 0..kMaxLevelID are warned about at load and replaced, a large
// one by the same looped sub-level (three of them loop here, after five first-pass ones).
TEST_F(LevelsBankTest, StoredNumbersOutsideTheLimitsAreWarnedAboutAndBroughtBack) {
    constexpr int kMax = LevelsBank::kMaxLevelID;
    struct Case {
        int stored;
        bool warned;
    };
    // INT32_MAX and kMax + 1 both become 999997, since (n - 5) mod 3 is 2 for all three numbers.
    // kMax itself is still allowed and raises no warning.
    for (const Case& c : {Case{INT32_MAX, true}, Case{kMax + 1, true}, Case{kMax, false},
                          Case{INT32_MIN, true}, Case{-1, true}, Case{7, false}}) {
        SCOPED_TRACE(c.stored);
        Prefs::SetInt("CurrentLevelID", c.stored);
        LogCapture log;
        bank->Init();
        EXPECT_EQ(log.Contains(LogLevel::Warning, "outside 0 to 999999"), c.warned);
        const int placed = bank->PlacedLevelID();
        EXPECT_EQ(Prefs::GetInt("CurrentLevelID", -9), placed) << "the replacement is stored";
        // Negative numbers have no looped counterpart and become 0, so the remainder check below
        // does not apply to them.
        if (c.stored < 0) {
            EXPECT_EQ(placed, 0);
            continue;
        }
        EXPECT_LE(placed, kMax);
        // A large number must land on one of the top three allowed values, one full loop. For a
        // number already inside the range the bound requires at least the stored value.
        EXPECT_GT(placed, c.stored > kMax ? kMax - 3 : c.stored - 1);
        EXPECT_EQ((int64_t{placed} - 5) % 3, (int64_t{c.stored} - 5) % 3) << "same sub-level";
        bank->SetCurrentLevelID(placed + 1);  // the next level from the limit goes round too
        EXPECT_LE(bank->PlacedLevelID(), kMax);
    }
}

// Stands outside the fixture, whose set-up requires a load that succeeds. A single load has to
// report both problems, the empty chapter and the lack of looped sub-levels, along with the file
// they are in.
TEST(LevelsBankContent, CatalogueOutsideItsLimitsIsRefusedNamingTheAsset) {
    RegisterLevelTypes();
    const LoadResult r =
        ContentDatabase::Load(fs::path(EM_SOURCE_DIR) / "tests/data/flow/no_looped");
    ASSERT_FALSE(r.Ok());
    const std::string text = r.FormatErrors();
    EXPECT_NE(text.find("data/Levels.json"), std::string::npos) << text;
    EXPECT_NE(text.find("chapter 'Empty' has no sub-levels"), std::string::npos) << text;
    EXPECT_NE(text.find("no sub-level is looped"), std::string::npos) << text;
}

}  // namespace
}  // namespace em
