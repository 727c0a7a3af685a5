// The shipped catalogue played by the autopilots, each through every level in one save: the good
// bot (buying upgrades) wins every level and, in most, runs out of units before the shaft runs
// out of groups; the bad bot loses most levels after the first chapter; the random bot's win
// rate falls over the catalogue without a cliff between neighbouring levels, and it fails a
// mining gate somewhere in every chapter after the first; a level pays more chapter after
// chapter. When this fails, scripts/balance shows the figures level by level.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "flow/levels_bank.h"
#include "platform/content/data_asset.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// The random bot's seeds: its win rate per level is the share of these runs won.
constexpr int kRandomSeeds = 32;
// The most the random bot's win rate may move between neighbouring levels, in points.
constexpr int kMostJump = 50;

struct Attempt {
    int chapter = 0;
    bool won = false;
    int money = 0;
    int miningFailed = 0;
    bool unitsRanOut = false;  // the shaft ended for want of units, not of groups
};

// The first attempt at each level of a run of `levels` levels from level 0, by level number.
std::map<int, Attempt> PlayCatalogue(const std::string& bot, int seed, int levels,
                                     const fs::path& dir) {
    const std::string name = bot + std::to_string(seed);
    const fs::path trace = dir / (name + ".jsonl");
    const fs::path save = dir / (name + "-save");
    fs::create_directories(save);
    const std::string command = (fs::path(EM_BINARY_DIR) / "epoch-miner").string() + " --content " +
                                (fs::path(EM_SOURCE_DIR) / "content").string() +
                                " --headless --bot " + bot + " --seed " + std::to_string(seed) +
                                " --level 0 --levels " + std::to_string(levels) + " --save-dir " +
                                save.string() + " --trace " + trace.string() + " >" +
                                (dir / (name + ".log")).string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::map<int, Attempt> firsts;
    std::ifstream in(trace);
    Attempt current;
    bool first = false;
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object()) continue;
        const std::string event = j.value("event", "");
        if (event == "level_start") {
            first = j.value("attempt", 0) == 1;
            current = {};
        } else if (!first) {
            continue;
        } else if (event == "mining_gate" && !j.value("pass", true)) {
            ++current.miningFailed;
        } else if (event == "ending_win") {
            current.unitsRanOut = j.value("why", "") == "no units left";
        } else if (event == "level_end") {
            current.chapter = j["chapter"].get<int>();
            current.won = j["won"].get<bool>();
            current.money = j["money"].get<int>();
            firsts.emplace(j["level"].get<int>(), current);
            first = false;
        }
    }
    return firsts;
}

TEST(BalanceAcceptance, TheCatalogueRisesSmoothlyForTheThreeBots) {
    const fs::path dir = test::FreshFolder("em_balance_acceptance");
    int levels = 0;
    {
        test::GameDriver game(dir / "save");
        ASSERT_TRUE(game.Ok());
        const auto* bank = AssetRegistry::Find<LevelsBank>("Levels");
        ASSERT_NE(bank, nullptr);
        levels = bank->GetTotalLevelsCountNoLooped();
    }
    ASSERT_GT(levels, 1);

    // Each run its own process and save, a few at a time.
    constexpr size_t kAtOnce = 8;
    std::vector<std::function<std::map<int, Attempt>()>> jobs;
    jobs.push_back([&] { return PlayCatalogue("good", 1, levels, dir); });
    jobs.push_back([&] { return PlayCatalogue("bad", 1, levels, dir); });
    for (int seed = 1; seed <= kRandomSeeds; ++seed)
        jobs.push_back([&, seed] { return PlayCatalogue("random", seed, levels, dir); });
    std::vector<std::map<int, Attempt>> done(jobs.size());
    for (size_t first = 0; first < jobs.size(); first += kAtOnce) {
        std::vector<std::future<std::map<int, Attempt>>> batch;
        for (size_t i = first; i < std::min(jobs.size(), first + kAtOnce); ++i)
            batch.push_back(std::async(std::launch::async, jobs[i]));
        for (size_t i = 0; i < batch.size(); ++i)
            done[first + i] = batch[i].get();
    }
    const std::map<int, Attempt>& good = done[0];
    const std::map<int, Attempt>& bad = done[1];
    const std::vector<std::map<int, Attempt>> random(done.begin() + 2, done.end());

    // The good bot wins everything and spends its units before the shaft is mined out.
    ASSERT_EQ(static_cast<int>(good.size()), levels) << "every level played once";
    std::map<int, std::pair<double, int>> moneyByChapter;  // sum, count
    int ranOut = 0;
    for (const auto& [level, a] : good) {
        EXPECT_TRUE(a.won) << "the good bot loses level " << level + 1 << " (chapter "
                           << a.chapter + 1 << ")";
        if (a.unitsRanOut) ++ranOut;
        moneyByChapter[a.chapter].first += a.money;
        moneyByChapter[a.chapter].second += 1;
    }
    EXPECT_GE(ranOut * 10, levels * 8)
        << "the good bot runs out of units first in only " << ranOut << " of " << levels
        << " levels: the other shafts are mined out with units left over";
    double previous = -1.0;
    for (const auto& [chapter, sum] : moneyByChapter) {
        const double mean = sum.first / sum.second;
        EXPECT_GT(mean, previous) << "money per level in chapter " << chapter + 1 << ": " << mean
                                  << ", the chapter before: " << previous;
        previous = mean;
    }

    // The bad bot loses most levels after the first chapter.
    ASSERT_EQ(static_cast<int>(bad.size()), levels);
    int later = 0, lost = 0;
    for (const auto& [level, a] : bad) {
        if (a.chapter == 0) continue;
        ++later;
        if (!a.won) ++lost;
    }
    EXPECT_GE(lost * 10, later * 8)
        << "the bad bot loses " << lost << " of the " << later << " levels after chapter 1";

    // The random bot: a win rate that falls without a cliff, and a mining gate failed in
    // every chapter after the first.
    std::vector<int> wins(levels, 0);
    std::map<int, int> minesFailed;                    // by chapter
    std::map<int, std::pair<int, int>> winsByChapter;  // wins, runs
    for (const auto& run : random) {
        ASSERT_EQ(static_cast<int>(run.size()), levels);
        for (const auto& [level, a] : run) {
            wins[level] += a.won ? 1 : 0;
            minesFailed[a.chapter] += a.miningFailed;
            winsByChapter[a.chapter].first += a.won ? 1 : 0;
            winsByChapter[a.chapter].second += 1;
        }
    }
    for (int level = 1; level < levels; ++level) {
        const int before = 100 * wins[level - 1] / kRandomSeeds;
        const int now = 100 * wins[level] / kRandomSeeds;
        EXPECT_LE(std::abs(now - before), kMostJump)
            << "the random bot wins " << before << "% of level " << level << " and " << now
            << "% of level " << level + 1;
    }
    const auto rate = [&](int chapter) {
        const auto& [w, n] = winsByChapter[chapter];
        return n ? 100.0 * w / n : 0.0;
    };
    const int firstChapter = winsByChapter.begin()->first;
    const int lastChapter = winsByChapter.rbegin()->first;
    EXPECT_GT(rate(firstChapter), rate(lastChapter))
        << "the random bot wins " << rate(firstChapter) << "% of chapter " << firstChapter + 1
        << " and " << rate(lastChapter) << "% of chapter " << lastChapter + 1;
    for (const auto& entry : winsByChapter) {
        const int chapter = entry.first;
        if (chapter == firstChapter) continue;
        EXPECT_GT(minesFailed[chapter], 0)
            << "the random bot fails no mining gate in chapter " << chapter + 1;
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
