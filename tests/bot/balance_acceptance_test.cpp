// The shipped catalogue played by the autopilot, each level once: the good bot wins every
// level, the bad bot loses most levels after the first chapter, and a level pays more chapter
// after chapter. When this fails, scripts/balance shows the figures level by level.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "common/game_driver.h"
#include "flow/levels_bank.h"
#include "platform/content/data_asset.h"

namespace em {
namespace {

namespace fs = std::filesystem;

struct Attempt {
    int chapter = 0;
    bool won = false;
    int money = 0;
};

// The first attempt at each level of a run of `levels` levels from level 0, by level number.
std::map<int, Attempt> PlayCatalogue(const std::string& bot, int levels, const fs::path& dir) {
    const fs::path trace = dir / (bot + ".jsonl");
    const std::string command = (fs::path(EM_BINARY_DIR) / "epoch-miner").string() + " --content " +
                                (fs::path(EM_SOURCE_DIR) / "content").string() +
                                " --headless --bot " + bot + " --level 0 --levels " +
                                std::to_string(levels) + " --trace " + trace.string() + " >" +
                                (dir / (bot + ".log")).string() + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    std::map<int, Attempt> firsts;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) {
        const auto j = nlohmann::json::parse(line, nullptr, false);
        if (!j.is_object() || j.value("event", "") != "level_end" || j.value("attempt", 0) != 1)
            continue;
        firsts[j["level"].get<int>()] = {j["chapter"].get<int>(), j["won"].get<bool>(),
                                         j["money"].get<int>()};
    }
    return firsts;
}

TEST(BalanceAcceptance, GoodBotWinsEverythingBadBotLosesAfterChapterOneMoneyGrows) {
    const fs::path dir = test::FreshFolder("em_balance_acceptance");
    int levels = 0;
    {
        test::GameDriver game(dir / "save");
        ASSERT_TRUE(game.Ok());
        const auto* bank = AssetRegistry::Find<LevelsBank>("Levels");
        ASSERT_NE(bank, nullptr);
        levels = bank->GetTotalLevelsCountNoLooped();
    }
    ASSERT_GT(levels, 0);

    // Both bots at once: two processes, each its own save.
    auto goodRun =
        std::async(std::launch::async, [&] { return PlayCatalogue("good", levels, dir); });
    auto badRun = std::async(std::launch::async, [&] { return PlayCatalogue("bad", levels, dir); });
    const std::map<int, Attempt> good = goodRun.get();
    const std::map<int, Attempt> bad = badRun.get();
    ASSERT_EQ(static_cast<int>(good.size()), levels) << "every level played once";
    std::map<int, std::pair<double, int>> moneyByChapter;  // sum, count
    for (const auto& [level, a] : good) {
        EXPECT_TRUE(a.won) << "the good bot loses level " << level << " (chapter " << a.chapter + 1
                           << ")";
        moneyByChapter[a.chapter].first += a.money;
        moneyByChapter[a.chapter].second += 1;
    }
    double previous = -1.0;
    for (const auto& [chapter, sum] : moneyByChapter) {
        const double mean = sum.first / sum.second;
        EXPECT_GT(mean, previous) << "money per level in chapter " << chapter + 1 << ": " << mean
                                  << ", the chapter before: " << previous;
        previous = mean;
    }

    ASSERT_EQ(static_cast<int>(bad.size()), levels);
    int later = 0, lost = 0;
    for (const auto& [level, a] : bad) {
        if (a.chapter == 0) continue;
        ++later;
        if (!a.won) ++lost;
    }
    if (later > 0) {
        EXPECT_GE(lost * 10, later * 8)
            << "the bad bot loses " << lost << " of the " << later << " levels after chapter 1";
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace em
