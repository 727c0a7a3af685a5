/*
 * Checks how a bank of objects ordered by threshold answers queries by year, level and fill
 * amount, and how it handles faulty setups. A helper builds the bank from a list of numbers and
 * wakes it, after which the tests query it. The later tests alter a bank once it is built, to see
 * that a wrong lowest entry is replaced and that a bad list is reported by validation.
 */
#include "player/object_data.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundations/bank_test_util.h"
#include "platform/core/log.h"

namespace em {
namespace {

// A timeline of plain entries; the bank's list points at them.
struct Timeline {
    // The bank's list holds plain pointers, while entries owns the objects. The vector may grow
    // freely, since that moves only the owning pointers and not the objects.
    explicit Timeline(std::vector<int> thresholds) {
        bank = test::MakeAsset<ObjectDataBank>("Timeline");
        for (int u : thresholds) {
            entries.push_back(test::MakeAsset<ObjectData>("Tool" + std::to_string(u)));
            entries.back()->unitDisplay = u;
            bank->objectDatasList.push_back(entries.back().get());
        }
        // An empty timeline has no front element, so the lowest entry is then left as it was.
        if (!entries.empty()) bank->lowestValueObjectData = entries.front().get();
        // Runs last, because it works on the finished list and the lowest entry.
        bank->ManualAwake();
    }
    // Returns the position in the list, which tells equal thresholds apart where their values
    // could not.
    int Lookup(int year) const { return bank->GetObjectInTimeline(year)->GetIndex(); }
    std::vector<std::unique_ptr<ObjectData>> entries;
    std::unique_ptr<ObjectDataBank> bank;
};

TEST(ObjectDataBank, TimelineLookupTakesTheGreatestThresholdNotAboveTheYear) {
    const Timeline t({0, 100, 500, 1500});
    // Year 1499 is still below 1500 and gives index 2, while 100 itself already counts for index
    // 1. Year -20 is under every threshold and falls back to the lowest entry.
    const struct {
        int year, index;
    } cases[] = {{99, 0}, {100, 1}, {1499, 2}, {1500, 3}, {99999, 3}, {-20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.year);
        EXPECT_EQ(t.Lookup(c.year), c.index);
    }
}

TEST(ObjectDataBank, EqualThresholdsGoToTheEarlierEntry) {
    const Timeline t({0, 100, 100, 500});
    EXPECT_EQ(t.Lookup(100), 1);
    EXPECT_EQ(t.Lookup(499), 1);
    EXPECT_EQ(t.Lookup(500), 3);
}

// Levels are capped at both ends: 10 gives the last threshold, 1500, and -1 gives the first, 0.
TEST(ObjectDataBank, ThresholdByLevelIsCappedAtTheLastObject) {
    const Timeline t({0, 100, 500, 1500});
    const struct {
        int level, threshold;
    } cases[] = {{0, 0}, {2, 500}, {3, 1500}, {10, 1500}, {-1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(t.bank->GetValByLevel(c.level), c.threshold);
    }
    EXPECT_EQ(t.bank->GetLenghtOfObjectList(), 4);
}

// The fill is (cur - threshold) / (next - cur), clamped to 0..1, so it is full halfway and not at
// the next threshold. For 200 it is 100 / 300 = 1/3, and for 300 it is 200 / 200 = 1. After the
// last entry the next threshold is taken as 1520, so 1505 gives 5 / 15 = 1/3 and 1530 gives 30 /
// -10, clamped to 0.
TEST(ObjectDataBank, FillIsMeasuredFromTheUnitsOnBothSides) {
    const Timeline t({0, 100, 500, 1500});
    const struct {
        int cur;
        float fill;
    } cases[] = {
        {-50, 0.0f},  {100, 0.0f},  {200, 1.0f / 3.0f},  {300, 1.0f},  // halfway to 500
        {499, 1.0f},  {1500, 0.0f}, {1505, 1.0f / 3.0f}, {1510, 1.0f},
        {1520, 1.0f},  // the virtual next threshold: a zero denominator
        {1530, 0.0f},  // past it the quotient is negative
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cur);
        EXPECT_NEAR(t.bank->GetFIll(c.cur), c.fill, 1e-6f);
    }
}

// A value under the first threshold still belongs to the first entry, so the next threshold is 150
// and not 50.
TEST(ObjectDataBank, FillBelowATimelineThatStartsAboveZeroStaysOnTheFirstEntry) {
    const Timeline t({50, 150});
    EXPECT_EQ(t.bank->GetFIll(10), 0.0f);   // (10 - 50) / (150 - 10) < 0
    EXPECT_EQ(t.bank->GetFIll(100), 1.0f);  // 50 / (150 - 100)
}

TEST(ObjectDataBank, ALowestEntryOutsideTheListIsReplacedSoEveryResultHasAListIndex) {
    for (const bool unset : {false, true}) {
        SCOPED_TRACE(unset ? "unset" : "not in the list");
        Timeline t({100, 500, 1500});
        auto stray = test::MakeAsset<ObjectData>("Stray");
        stray->unitDisplay = 0;
        // An index of 7 is outside the list of three, so a stray entry that got through would fail
        // the range check below.
        stray->index = 7;
        t.bank->lowestValueObjectData = unset ? nullptr : stray.get();
        // Capturing starts after the helper has already woken the bank with a valid lowest entry,
        // so only the later calls are counted.
        LogCapture log;
        t.bank->ManualAwake();
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "lowestValueObjectData")) << "named in the log";
        for (int year : {-5, 0, 99, 100, 600, 5000}) {
            SCOPED_TRACE(year);
            const ObjectData* d = t.bank->GetObjectInTimeline(year);
            ASSERT_NE(d, nullptr);
            EXPECT_NE(d, stray.get());
            EXPECT_GE(d->GetIndex(), 0);
            EXPECT_LT(d->GetIndex(), 3);
        }
        // Year 50 is under the first threshold of 100, so it shows that the first list entry took
        // the stray's place.
        EXPECT_EQ(t.Lookup(50), 0);
        t.bank->ManualAwake();
        EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "warned once per bank";
    }
}

TEST(ObjectDataBank, ValidationRefusesAnEmptyOrDescendingOrHoledTimeline) {
    const struct {
        const char* name;
        std::vector<int> thresholds;
        bool hole;
        const char* problem;
    } cases[] = {
        {"empty", {}, false, "is empty"},
        {"descending", {0, 500, 100}, false, "must ascend"},
        {"a null entry", {0, 100}, true, "is null"},
        {"fine", {0, 100, 100}, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline t(c.thresholds);
        // The null is added after the helper has woken the bank, so only Validate meets it.
        if (c.hole) t.bank->objectDatasList.push_back(nullptr);
        std::vector<std::string> problems;
        t.bank->Validate(problems);
        if (!c.problem) {
            EXPECT_TRUE(problems.empty());
            continue;
        }
        // One fault must give exactly one message, and that message also has to name the bank.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find("Timeline"), std::string::npos) << problems[0];
    }
}

}  // namespace
}  // namespace em
