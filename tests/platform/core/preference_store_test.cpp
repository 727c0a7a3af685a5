/*
 * Tests PreferenceStore against real files in a folder made for each test. Most tests follow one
 * path: open a store on a path, set values in memory, save them by Flush or by dropping the store,
 * then read the result through a second store or as raw text, so that what is checked comes from
 * the disk and not from memory. The rest plant a damaged, unreachable or linked file first and
 * check what opening and saving do to it. Warnings and errors are read through a LogCapture, which
 * has to live before the call that logs.
 */
#include "platform/core/preference_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

#include "common/file_text.h"
#include "measure/alloc_counter.h"
#include "platform/core/log.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// One empty folder per test, removed afterwards (permissions restored first).
class PreferenceStoreTest : public testing::Test {
  protected:
    // The test name and process id keep test processes that run at the same time out of each
    // other's folders. Clearing the folder first removes what an earlier process with the same id
    // may have left.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        folder_ = fs::temp_directory_path() /
                  ("em-prefs-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = folder_ / "preferences.json";
    }
    // The error_code overloads report failure without throwing, so a cleanup that fails does not
    // turn into a test failure. Owner rights come back first because entries cannot be removed
    // from a read-only folder.
    void TearDown() override {
        std::error_code ec;
        fs::permissions(folder_, fs::perms::owner_all, ec);
        fs::remove_all(folder_, ec);
    }

    // Sorted, because a directory iterator gives its entries in no particular order and the result
    // is compared with a whole list.
    std::vector<std::string> FolderListing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // Matches by prefix, since the end of a set-aside name differs from one file to the next.
    // Looks only in folder_ itself, not in folders below it.
    std::vector<fs::path> SetAsideFiles() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().starts_with("preferences.json.damaged-")) {
                found.push_back(entry.path());
            }
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path folder_;
    // Only a path: SetUp does not create the file, so a store opened on it finds nothing until a
    // test writes or saves one.
    fs::path file_;
};

// -------------------------------------------------------------------------------------------
// Values and kinds
// -------------------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, EachKindSurvivesARoundTripExactly) {
    using Value = std::variant<int, float, std::string>;
    // The type held in the variant picks the setter and later the expected kind, so 1.0f must come
    // back as a Float even though an int could hold its value.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"Int", 3},
        {"NegativeInt", -7},
        {"IntMin", INT_MIN},
        {"IntMax", INT_MAX},
        {"Half", 0.5f},
        {"Tenth", 0.1f},  // not exact in binary: must come back with the same bits
        {"WholeFloat", 1.0f},
        {"NegativeZero", -0.0f},
        {"Tiny", 1e-30f},
        {"Huge", FLT_MAX},
        {"Name", std::string("Ann")},
        {"Empty", std::string()},
        {"Unicode", std::string("Añn \xe2\x9b\x8f")},
        {"Escapes", std::string("q\"\\\n\t")},
        {"", 5},  // the empty key is a key like any other
    };
    {
        PreferenceStore store(file_);
        for (const auto& [key, value] : cases) {
            if (const int* i = std::get_if<int>(&value)) store.SetInt(key, *i);
            if (const float* f = std::get_if<float>(&value)) store.SetFloat(key, *f);
            if (const auto* s = std::get_if<std::string>(&value)) store.SetString(key, *s);
        }
        EXPECT_TRUE(store.IsDirty());
        // Saved explicitly inside the block, so that a failure stops the test here and is not
        // hidden in the store's destruction.
        ASSERT_TRUE(store.Flush());
        EXPECT_FALSE(store.IsDirty());
    }
    PreferenceStore reread(file_);
    for (const auto& [key, value] : cases) {
        SCOPED_TRACE("key \"" + key + "\"");
        if (const int* i = std::get_if<int>(&value)) {
            EXPECT_EQ(reread.KindOf(key), PreferenceKind::Int);
            // No row holds 42, so a lost key, which would give the default, cannot pass for a
            // match. The float and string defaults below work the same way.
            EXPECT_EQ(reread.GetInt(key, 42), *i);
        }
        if (const float* f = std::get_if<float>(&value)) {
            EXPECT_EQ(reread.KindOf(key), PreferenceKind::Float);
            // Compared as bits because -0.0f == 0.0f is true, and a lost sign would go unnoticed.
            EXPECT_EQ(std::bit_cast<uint32_t>(reread.GetFloat(key, 42.0f)),
                      std::bit_cast<uint32_t>(*f));
        }
        if (const auto* s = std::get_if<std::string>(&value)) {
            EXPECT_EQ(reread.KindOf(key), PreferenceKind::String);
            EXPECT_EQ(reread.GetString(key, "default"), *s);
        }
    }
}

TEST_F(PreferenceStoreTest, FileIsTheNaturalJsonAPersonWouldWrite) {
    {
        PreferenceStore store(file_);
        store.SetInt("CurrentLevelID", 3);
        store.SetFloat("Volume", 1.0f);
        store.SetString("Name", "Ann");
    }  // dropping a dirty store saves it
    // The keys come out sorted, not in the order they were set, and the float keeps its ".0": a
    // plain 1 would be read back as an int.
    EXPECT_EQ(test::FileText(file_),
              "{\n  \"CurrentLevelID\": 3,\n  \"Name\": \"Ann\",\n  \"Volume\": 1.0\n}\n");

    test::WriteFileText(file_, R"({"CurrentLevelID": 4, "Volume": 0.5, "Name": "Bo", "Exp": 2e3})");
    PreferenceStore handWritten(file_);
    EXPECT_EQ(handWritten.GetInt("CurrentLevelID"), 4);
    EXPECT_EQ(handWritten.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(handWritten.GetString("Name"), "Bo");
    EXPECT_EQ(handWritten.KindOf("Exp"), PreferenceKind::Float);  // an exponent makes a float
    // Reading a file in another layout or key order is not a change, so opening alone does not
    // cause it to be rewritten.
    EXPECT_FALSE(handWritten.IsDirty());
}

TEST_F(PreferenceStoreTest, TextIsWrittenAsTheJsonWriterSpellsItAndOnlyUtf8IsTaken) {
    // The file's strings are spelled by hand (no copy per key); they must stay what the JSON
    // writer makes of them, and the hand-made UTF-8 check must take and refuse what it does.
    struct Case {
        // Doubles as the preference key, so each case can be found in the file by its own line.
        const char* name;
        std::string text;
        bool taken;
    };
    const Case cases[] = {
        {"plain", "Ann", true},
        {"quote and backslash", "q\"\\x", true},
        {"named controls", "\b\f\n\r\t", true},
        {"other controls", std::string("\x01\x1f\x7f", 3), true},
        {"a nul", std::string("a\0b", 3), true},
        {"two, three and four bytes", "\xc3\xb1 \xe2\x9b\x8f \xf0\x9f\x92\x8e", true},
        {"the last code point", "\xf4\x8f\xbf\xbf", true},
        {"a lone continuation", "a\x80", false},
        {"an overlong slash", "\xc0\xaf", false},
        {"an overlong three bytes", "\xe0\x80\xaf", false},
        {"a surrogate", "\xed\xa0\x80", false},
        {"past U+10FFFF", "\xf4\x90\x80\x80", false},
        {"cut short", "\xe2\x9b", false},
        {"a byte never used", "\xff", false},
    };
    // Made before the store, so that it sees the warning for each refused text.
    LogCapture log;
    {
        PreferenceStore store(file_);
        for (const Case& c : cases)
            store.SetString(c.name, c.text);
    }
    const std::string text = test::FileText(file_);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a refused text this is only the key and colon, so the search below finds the key
        // whatever value it might have been given.
        const std::string line = "  " + nlohmann::json(c.name).dump() + ": " +
                                 (c.taken ? nlohmann::json(c.text).dump() : std::string());
        if (c.taken) {
            // An entry is followed by a comma unless it is the last one, which is followed by the
            // closing brace. Checking what follows also proves that the value ends where it
            // should.
            const bool found = text.find(line + ",\n") != std::string::npos ||
                               text.find(line + "\n}") != std::string::npos;
            EXPECT_TRUE(found) << text;
        } else {
            EXPECT_EQ(text.find(line), std::string::npos) << "not valid UTF-8, yet kept";
        }
    }
    // One warning for each of the seven rows marked false.
    EXPECT_EQ(log.Count(LogLevel::Warning), 7u);
}

TEST_F(PreferenceStoreTest, AKeyHoldsOneKindAndOtherGettersGiveTheirDefault) {
    PreferenceStore store(file_);
    store.SetInt("Key", 3);
    // Setting another kind replaces the int; the key does not hold both.
    store.SetString("Key", "three");
    EXPECT_EQ(store.KindOf("Key"), PreferenceKind::String);
    LogCapture capture;
    EXPECT_EQ(store.TryGetInt("Key"), std::nullopt);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u) << "a caller that asks may handle it";
    EXPECT_EQ(store.GetInt("Key", -1), -1);
    EXPECT_EQ(store.GetInt("Key", -1), -1);  // read every frame: said once
    // A third mismatched read, this time as a float. The count below stays at 1, so the warning is
    // given once for the key and not once for each getter.
    EXPECT_EQ(store.GetFloat("Key", 2.5f), 2.5f);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"Key\" in " + file_.string() +
                                                        " holds a string where an int is read"));

    store.SetFloat("Key", 3.0f);
    ASSERT_TRUE(store.Flush());
    // Goes through the file, to show that the kind of a whole-numbered float is kept by its
    // spelling, 3.0, and not only in memory.
    PreferenceStore reread(file_);
    EXPECT_EQ(reread.KindOf("Key"), PreferenceKind::Float);
    EXPECT_EQ(reread.GetInt("Key", -1), -1);  // 3.0 is a float, not the int 3
    EXPECT_EQ(reread.GetString("Key", "none"), "none");
    EXPECT_EQ(reread.TryGetFloat("Key"), 3.0f);

    EXPECT_EQ(reread.KindOf("Missing"), PreferenceKind::None);
    EXPECT_FALSE(reread.HasKey("Missing"));
    EXPECT_EQ(reread.GetInt("Missing", 9), 9);
}

TEST_F(PreferenceStoreTest, NumbersNoKindHoldsExactlyAreKeptInTheirOwnSpelling) {
    // Written by hand, since the setters take only int, float and text and could not produce these
    // numbers. "Wider" is "Widest" plus one, the first whole number too large for 64 unsigned
    // bits.
    test::WriteFileText(file_,
                        R"({"Big": 5000000000, "Negative": -3000000000, "Far": 1e300, "Level": 3,
                         "Widest": 18446744073709551615, "Wider": 18446744073709551616,
                         "Tiny": 1e-50, "Tenth": 0.1})");
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("Big", 7), 7);
    EXPECT_EQ(store.TryGetInt("Negative"), std::nullopt);
    EXPECT_EQ(store.TryGetInt("Widest"), std::nullopt);  // would wrap to -1 as an int64
    // 5000000000 is above INT_MAX (2147483647), so the key counts as a Float although it is
    // spelled as a whole number.
    EXPECT_EQ(store.KindOf("Big"), PreferenceKind::Float);
    EXPECT_EQ(store.GetFloat("Big"), 5e9f);
    // 1e300 is far beyond the float range; the getter gives the largest finite float instead of
    // infinity.
    EXPECT_EQ(store.GetFloat("Far"), FLT_MAX);

    // One real change makes the store write the whole file again, which is what puts the untouched
    // numbers at risk.
    store.SetInt("Level", 4);
    ASSERT_TRUE(store.Flush());
    const std::string text = test::FileText(file_);
    EXPECT_NE(text.find("\"Big\": 5000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Negative\": -3000000000"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Far\": 1e300"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Wider\": 18446744073709551616"), std::string::npos) << text;
    // As a float 1e-50 would be 0, so writing the float back would lose the player's value.
    EXPECT_NE(text.find("\"Tiny\": 1e-50"), std::string::npos) << text;
    // The float nearest 0.1, written as a double, would read 0.10000000149011612.
    EXPECT_NE(text.find("\"Tenth\": 0.1"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Widest\": 18446744073709551615"), std::string::npos) << text;
    EXPECT_NE(text.find("\"Level\": 4"), std::string::npos) << text;
}

TEST_F(PreferenceStoreTest, ValuesJsonCannotHoldAreRejectedAndTheOldValueStays) {
    PreferenceStore store(file_);
    store.SetFloat("Volume", 0.5f);
    store.SetString("Name", "Ann");
    // Saved first, so that the IsDirty check at the end tells only about the rejected calls.
    ASSERT_TRUE(store.Flush());

    LogCapture capture;
    store.SetFloat("Volume", NAN);
    store.SetFloat("Volume", INFINITY);
    store.SetFloat("Volume", -INFINITY);
    store.SetString("Name", "A\xff");
    // Keys are held to the same UTF-8 rule as text: \xc3 opens a two-byte sequence that never
    // ends.
    store.SetInt("bad\xc3", 1);
    // Three floats, one text and one key: each rejected call warns, with no once-only rule here.
    EXPECT_EQ(capture.Count(LogLevel::Warning), 5u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "Volume"));
    EXPECT_EQ(store.GetFloat("Volume"), 0.5f);
    EXPECT_EQ(store.GetString("Name"), "Ann");
    EXPECT_FALSE(store.IsDirty());
}

TEST_F(PreferenceStoreTest, OnlyRealChangesMakeTheStoreDirty) {
    PreferenceStore store(file_);
    EXPECT_TRUE(store.Flush());  // nothing to write: no file appears
    EXPECT_FALSE(fs::exists(file_));
    // Clearing an empty store and deleting a key it does not have change nothing, so neither may
    // cause a write.
    store.DeleteAll();
    store.DeleteKey("Missing");
    EXPECT_FALSE(store.IsDirty());

    store.SetInt("Money", 10);
    ASSERT_TRUE(store.Flush());
    store.SetInt("Money", 10);
    EXPECT_FALSE(store.IsDirty());
    store.SetFloat("Zero", 0.0f);
    // Clears the dirt left by 0.0f, so that only the change of sign can set it again.
    ASSERT_TRUE(store.Flush());
    store.SetFloat("Zero", -0.0f);  // equal, but written differently
    EXPECT_TRUE(store.IsDirty());
    store.DeleteKey("Money");
    EXPECT_FALSE(store.HasKey("Money"));
}

TEST_F(PreferenceStoreTest, DeleteAllThenFlushLeavesAnEmptyObject) {
    PreferenceStore store(file_);
    store.SetInt("CurrentLevelID", 3);
    store.SetString("Name", "Ann");
    ASSERT_TRUE(store.Flush());
    store.DeleteAll();
    EXPECT_FALSE(store.HasKey("CurrentLevelID"));
    ASSERT_TRUE(store.Flush());
    // The file stays and holds an empty object; it is not removed when the last key goes.
    EXPECT_EQ(test::FileText(file_), "{}\n");
    PreferenceStore reread(file_);
    EXPECT_FALSE(reread.HasKey("Name"));
}

// -------------------------------------------------------------------------------------------
// Saving while the game runs
// -------------------------------------------------------------------------------------------

// A save in the middle of a level (the first drag sets a key the file never had) must not touch
// the heap: the store makes its room when it opens.
TEST_F(PreferenceStoreTest, SettingAndSavingAfterOpeningAllocateNothing) {
    // Without a working counter the difference below would be 0 whatever the store did, and the
    // test would prove nothing.
    if (!measure::kCounting) GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    test::WriteFileText(file_, R"({"CurrentLevelID": 3, "Name": "A name too long to sit in place",
                         "Volume": 0.5, "Huge": 18446744073709551616})");
    PreferenceStore store(file_);
    // Read after opening, because the store may allocate while it loads and makes its room.
    // Everything from here to the last Flush must add nothing.
    const long long before = measure::Allocations();
    store.SetInt("CurrentLevelID", 4);
    // A new key, too long to sit in a string's own bytes.
    store.SetInt("LevelData_Level1_Obstacles_CurrentState", 1);
    // 33 characters replace the 31 read from the file, so reusing a buffer of exactly the old
    // length would not be enough.
    store.SetString("Name", "A shorter name, still on the heap");
    store.SetFloat("Volume", 0.25f);
    // Replaces a number that was kept in its own spelling; the file must then show 7 and not the
    // old digits.
    store.SetInt("Huge", 7);
    // Kept in a variable and checked after the count is taken, so that no assertion runs between
    // the two readings.
    const bool saved = store.Flush();
    store.DeleteKey("LevelData_Level1_Obstacles_CurrentState");
    // With the delete above, this covers a key leaving and another coming in between two saves,
    // again without touching the heap.
    store.SetInt("Tutorial_Dragged", 1);
    const bool savedAgain = store.Flush();
    EXPECT_EQ(measure::Allocations() - before, 0);
    EXPECT_TRUE(saved && savedAgain);
    EXPECT_EQ(test::FileText(file_),
              "{\n  \"CurrentLevelID\": 4,\n  \"Huge\": 7,\n  \"Name\": \"A shorter name, still on "
              "the heap\",\n  \"Tutorial_Dragged\": 1,\n  \"Volume\": 0.25\n}\n");
}

// Keys come from spare entries while there are any, and a deleted key's entry goes back among
// them: a reused entry must hold its new value only, and keys past the spares still count.
TEST_F(PreferenceStoreTest, ReusedEntriesCarryNothingOverAndKeysPastTheSparesStillCount) {
    test::WriteFileText(file_, R"({"Exact": 1e-50, "Name": "Ann"})");
    PreferenceStore store(file_);
    // Uses up every spare entry, so that the entry freed below is the only one left to reuse.
    for (std::size_t i = 0; i < PreferenceStore::kSpareKeys; ++i)
        store.SetInt("K" + std::to_string(i), static_cast<int>(i));
    store.DeleteKey("Exact");  // its entry, spelling "1e-50" and all, becomes the only spare
    store.SetFloat("Reused", 2.0f);
    store.SetString("Past the spares", "made afresh");
    ASSERT_TRUE(store.Flush());

    const std::string text = test::FileText(file_);
    // "Reused" sorts last, so its value must be followed directly by the closing brace, with
    // nothing of the old entry behind it.
    EXPECT_NE(text.find("\n  \"Reused\": 2.0\n}"), std::string::npos) << text;
    EXPECT_EQ(text.find("1e-50"), std::string::npos) << text;
    PreferenceStore reread(file_);
    // The spare keys K0 onwards, plus "Name", "Reused" and "Past the spares"; "Exact" is gone.
    EXPECT_EQ(reread.Keys().size(), PreferenceStore::kSpareKeys + 3);
    EXPECT_EQ(reread.GetInt("K31"), 31);
    EXPECT_EQ(reread.GetString("Past the spares"), "made afresh");
    EXPECT_EQ(reread.GetString("Name"), "Ann");
    EXPECT_FALSE(reread.HasKey("Exact"));
}

// -------------------------------------------------------------------------------------------
// The file on disk
// -------------------------------------------------------------------------------------------

TEST_F(PreferenceStoreTest, MissingFolderIsCreatedByTheFirstSaveOnly) {
    const fs::path nested = folder_ / "a" / "b" / "preferences.json";
    {
        PreferenceStore untouched(nested);  // a run that changes nothing leaves no folder behind
    }
    // Checks the topmost folder that would have been made, so a partly created path is caught as
    // well.
    EXPECT_FALSE(fs::exists(folder_ / "a"));
    PreferenceStore store(nested);
    store.SetInt("Level", 1);
    EXPECT_TRUE(store.Flush());
    EXPECT_TRUE(fs::exists(nested));
}

TEST_F(PreferenceStoreTest, FlushLeavesOnlyTheFileAndALeftoverPartIsIgnored) {
    {
        PreferenceStore store(file_);
        store.SetInt("CurrentLevelID", 3);
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(FolderListing(), std::vector<std::string>{"preferences.json"});
    }
    // A crash after writing part of the next save and before renaming it.
    test::WriteFileText(folder_ / "preferences.json.part", R"({"CurrentLevelID": 9, "Mon)");
    LogCapture capture;
    PreferenceStore reread(file_);
    EXPECT_EQ(reread.GetInt("CurrentLevelID"), 3);
    EXPECT_EQ(capture.Count(LogLevel::Warning), 0u);
    // Nothing has been saved since the part file was planted, so it is opening the store that
    // removes it.
    EXPECT_EQ(FolderListing(), std::vector<std::string>{"preferences.json"});
}

// Each case runs the same course: plant the bytes, open a store, check the warning and the
// set-aside copy, then save afresh and check that the copy is still the same.
TEST_F(PreferenceStoreTest, DamagedFileIsSetAsideWithAWarningAndTheStoreStartsEmpty) {
    struct Case {
        const char* name;
        // A std::string and not a C string, because one case has a NUL byte in the middle and must
        // be written at its full length.
        std::string bytes;
        const char* reason;  // part of the warning that says what is wrong
    };
    const Case cases[] = {
        {"garbage", "not json at all \x01\x02", "not valid JSON"},
        {"truncated", R"({"CurrentLevelID": 3, "Vol)", "not valid JSON"},
        {"empty file", "", "is empty"},
        {"array", "[1, 2, 3]", "an array"},
        {"bare string", R"("hello")", "a string"},
        {"nested object value", R"({"Level": 3, "Upgrades": {"Speed": 2}})", "/Upgrades"},
        {"array value", R"({"Level": 3, "Owned": [1, 2]})", "/Owned"},
        {"null value", R"({"Level": null})", "null at \"/Level\""},
        {"boolean value", R"({"Sound": true})", "a boolean"},
        {"bad UTF-8 in a string", "{\"Name\": \"A\xff\"}", "not valid JSON"},
        {"number beyond double range", R"({"Money": 1e390})", "number out of range"},
        {"negative number beyond double range", R"({"Money": -1e400})", "number out of range"},
        {"NUL byte", std::string("{\"Level\": 3,\n  \0}", 17), "NUL byte at line 2, column 3"},
        {"larger than a preferences file may be",
         "{\"Pad\": \"" + std::string(PreferenceStore::kMaxFileBytes, 'x') + "\"}",
         "more than the 1048576"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the case before left, since its set-aside copy would spoil the count of one
        // below.
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        test::WriteFileText(file_, c.bytes);

        LogCapture capture;
        PreferenceStore store(file_);
        EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, file_.string()));
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, c.reason)) << capture.Records()[0].message;
        // Some cases hold a good "Level" before the bad part; nothing is taken from a file that is
        // refused.
        EXPECT_FALSE(store.HasKey("Level"));
        // Starting empty is not a change, so a run that sets nothing does not write a new file.
        EXPECT_FALSE(store.IsDirty());

        const auto aside = SetAsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(test::FileText(aside[0]), c.bytes);
        EXPECT_FALSE(fs::exists(file_));
        // The same warning also says where the damaged file went, so it can be found again.
        EXPECT_TRUE(capture.Contains(LogLevel::Warning, aside[0].string()));

        store.SetInt("Level", 1);  // a fresh start saves normally beside the damaged one
        ASSERT_TRUE(store.Flush());
        EXPECT_EQ(test::FileText(aside[0]), c.bytes);
    }
}

TEST_F(PreferenceStoreTest, AKeyGivenTwiceIsWarnedAboutAndTheLastOneCounts) {
    // A comes twice, B three times and C once. One warning covers the whole file and names only
    // the keys that repeat.
    test::WriteFileText(file_, R"({"A": 1, "B": "x", "A": 2, "C": 0, "B": "y", "B": "z"})");
    LogCapture capture;
    PreferenceStore store(file_);
    EXPECT_EQ(store.GetInt("A"), 2);
    EXPECT_EQ(store.GetString("B"), "z");
    EXPECT_EQ(capture.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "\"A\" 2 times, \"B\" 3 times"));
    EXPECT_FALSE(capture.Contains(LogLevel::Warning, "\"C\""));
}

// A player may keep the save elsewhere (a synced folder) and link to it: the link stays a link
// and its file holds the progress. What a link names that is not a regular file is never
// written through.
TEST_F(PreferenceStoreTest, ALinkIsReadAndWrittenThroughToTheFileItNames) {
    // Lies in a subfolder, so that files made beside the target and files made beside the link can
    // be told apart.
    const fs::path elsewhere = folder_ / "elsewhere", real = elsewhere / "real.json";
    struct Case {
        const char* name;
        fs::path linkTo;
        std::function<void()> plant;  // makes what the link names
        int loaded;                   // "Level" read at the start (-1: none)
        bool saved;
    };
    // The dangling link is the only case where saving fails. For the pipe, Flush succeeds because
    // the link is moved out of the way and a regular file takes its place.
    const Case cases[] = {
        {"a file", real, [&] { test::WriteFileText(real, R"({"Level": 3})"); }, 3, true},
        {"a damaged file", real, [&] { test::WriteFileText(real, "{\"Level\": 3"); }, -1, true},
        {"nothing", elsewhere / "missing.json", [] {}, -1, false},
        {"a named pipe", elsewhere / "pipe", [&] { ::mkfifo((elsewhere / "pipe").c_str(), 0644); },
         -1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // remove_all removes a link itself and does not follow it, so this clears the previous
        // case's link, pipe and folder alike.
        for (const auto& entry : fs::directory_iterator(folder_))
            fs::remove_all(entry.path());
        fs::create_directories(elsewhere);
        c.plant();
        fs::create_symlink(c.linkTo, file_);
        // Counts the entries beside the target; the empty braces stand for the end iterator.
        const auto elsewhereBefore = std::distance(fs::directory_iterator(elsewhere), {});

        LogCapture capture;
        PreferenceStore store(file_);
        EXPECT_EQ(store.GetInt("Level", -1), c.loaded);
        store.SetInt("Level", 4);
        EXPECT_EQ(store.Flush(), c.saved);
        if (c.linkTo == real) {
            EXPECT_TRUE(fs::is_symlink(fs::symlink_status(file_))) << "the link stays a link";
            // Opened by its real path, without the link, to show that the new value landed in the
            // target file.
            EXPECT_EQ(PreferenceStore(real).GetInt("Level"), 4);
            // A damaged file is set aside beside the file it is, not beside the link.
            EXPECT_EQ(std::distance(fs::directory_iterator(elsewhere), {}),
                      elsewhereBefore + (c.loaded < 0 ? 1 : 0));
        } else if (!c.saved) {
            EXPECT_FALSE(fs::exists(c.linkTo)) << "nothing is made where the link points";
            EXPECT_TRUE(capture.Contains(LogLevel::Error, "which does not exist"));
            // The problem text names the path the store was opened with, which is the link and not
            // its missing target.
            EXPECT_NE(store.SaveProblem().find(file_.string()), std::string::npos);
        } else {
            // The link itself is set aside; what it named is left as it is.
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(c.linkTo)));
            // symlink_status does not follow links, so this holds only if the link itself has been
            // replaced by a real file.
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(file_)));
            EXPECT_EQ(SetAsideFiles().size(), 1u);
        }
    }
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeReachedIsReportedAndNeverSavedOver) {
    // The save folder is a file: nothing below it can be read, or written.
    test::WriteFileText(folder_ / "blocker", "not a folder");
    // A path below a regular file fails to open for another reason than a missing file, and the
    // store must not treat it as a first start.
    const fs::path file = folder_ / "blocker" / "preferences.json";
    LogCapture capture;
    PreferenceStore store(file);
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "cannot be read")) << capture.Records().size();
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, file.string()));
    store.SetInt("Level", 2);
    // The setter still takes the value in memory; only the save fails.
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(test::FileText(folder_ / "blocker"), "not a folder");
}

TEST_F(PreferenceStoreTest, SetAsideNeverOverwritesAnEarlierSetAside) {
    LogCapture capture;
    // Each store below is opened and dropped at once, just to have the damaged file set aside.
    test::WriteFileText(file_, "first damage");
    { PreferenceStore store(file_); }
    test::WriteFileText(file_, "second damage");  // most likely within the same second
    { PreferenceStore store(file_); }
    const auto aside = SetAsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    std::vector<std::string> contents = {test::FileText(aside[0]), test::FileText(aside[1])};
    // The order of the two names need not follow the order of damage, so the contents are sorted
    // before they are compared.
    std::sort(contents.begin(), contents.end());
    EXPECT_EQ(contents, (std::vector<std::string>{"first damage", "second damage"}));
}

TEST_F(PreferenceStoreTest, FailedWriteIsReportedOnceAndKeepsValuesAndDirt) {
    PreferenceStore store(file_);
    store.SetInt("Level", 1);
    ASSERT_TRUE(store.Flush());
    // From here memory holds 2 and the file holds 1, which lets the checks below tell the two
    // apart.
    store.SetInt("Level", 2);
    // A folder where the temporary file must go: the write fails even for root.
    fs::create_directories(folder_ / "preferences.json.part" / "blocker");

    LogCapture capture;
    EXPECT_FALSE(store.Flush());
    EXPECT_FALSE(store.Flush());  // the frame loop flushes every frame: say it once
    EXPECT_EQ(capture.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "preferences.json.part"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "in the way (a folder)"));
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetInt("Level"), 2);
    EXPECT_NE(store.SaveProblem().find(file_.string()), std::string::npos) << store.SaveProblem();
    // A second store reads the disk, not the first store's memory: the failed write never reached
    // the real file.
    EXPECT_EQ(PreferenceStore(file_).GetInt("Level"), 1);  // the old file is untouched

    fs::remove_all(folder_ / "preferences.json.part");
    // Removing the obstacle is not enough. After a failure the store waits for a real change,
    // which keeps a frame loop from repeating a hopeless write every frame.
    EXPECT_FALSE(store.Flush()) << "the same values are not tried again";
    store.SetInt("Level", 2);
    EXPECT_FALSE(store.Flush()) << "nor after setting a value it already holds";
    store.SetInt("Bonus", 1);  // something new to save
    EXPECT_TRUE(store.Flush());
    // A save that works clears the earlier problem, and it writes all the pending values: Level 2
    // goes out together with Bonus.
    EXPECT_TRUE(store.SaveProblem().empty());
    EXPECT_FALSE(store.IsDirty());
    EXPECT_EQ(PreferenceStore(file_).GetInt("Level"), 2);
}

TEST_F(PreferenceStoreTest, ReadOnlyFolderMakesFlushFail) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which ignores folder permissions, so a read-only "
                        "folder cannot make the write fail";
    }
    PreferenceStore store(file_);
    store.SetString("Name", "Ann");
    // Read and execute still let the folder be listed and entered, but no file can be created or
    // renamed in it. Set after the store is opened, so that only the save is affected.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture capture;
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(capture.Contains(LogLevel::Error, file_.string()));
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetString("Name"), "Ann");
    // Given back before the retry, which needs to create files here.
    fs::permissions(folder_, fs::perms::owner_all);
    store.SetString("Name", "Bo");  // tried again once there is something new
    EXPECT_TRUE(store.Flush());
}

TEST_F(PreferenceStoreTest, DamagedFileThatCannotBeSetAsideIsNeverSavedOver) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which ignores folder permissions, so a read-only "
                        "folder cannot stop the rename";
    }
    test::WriteFileText(file_, "damaged");
    // Renaming a file needs write permission on its folder, not on the file, so the damaged file
    // can be read but not moved.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    LogCapture capture;
    PreferenceStore store(file_);
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "cannot be set aside"));
    store.SetInt("Level", 1);
    // Writing now would destroy the only copy of the damaged bytes, so Flush refuses while they
    // are still in place.
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(test::FileText(file_), "damaged");

    fs::permissions(folder_, fs::perms::owner_all);
    // A new value is needed as well as the restored permissions, because the failed save of 1 is
    // not tried again by itself.
    store.SetInt("Level", 2);
    EXPECT_TRUE(store.Flush());  // set aside first, then saved
    ASSERT_EQ(SetAsideFiles().size(), 1u);
    EXPECT_EQ(test::FileText(SetAsideFiles()[0]), "damaged");
    EXPECT_EQ(PreferenceStore(file_).GetInt("Level"), 2);
}

}  // namespace
}  // namespace em
