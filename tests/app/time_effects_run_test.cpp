// The time effects change what the player sees, not what a level gives: the autopilots play
// the same levels with the shipped scene and with its time effects switched off, and every
// level ends the same way (won or lost, its money, its units at the shaft) with the same
// money stored. Each level carries what came before it into the next (the money, the random
// numbers, the clock), so a run of several levels in one save also proves nothing leaks from
// one level's slow motion or freeze into the next.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/shipped_run.h"
#include "common/temp_folder.h"

namespace em::app {
namespace {

namespace fs = std::filesystem;

struct Played {
    std::vector<std::string> levelEnds;  // "level 4 attempt 2: won, money 180, shaft 31"
    int storedMoney = 0;
    int storedLevel = 0;
    std::map<std::string, int> effects;  // time_effect lines by kind
};

Played Play(const fs::path& content, const std::string& bot, uint64_t seed, int level, int levels) {
    const fs::path save = test::FreshFolder("em_time_effects_save");
    RunOptions o = test::ShippedRun("", save);
    o.contentDir = content;
    o.bot = bot;
    o.seed = seed;
    o.level = level;
    o.levels = levels;
    o.tracePath = save / "trace.jsonl";
    Played p;
    EXPECT_EQ(test::RunQuietly(o), 0);
    std::ifstream trace(o.tracePath);
    for (std::string line; std::getline(trace, line);) {
        const auto e = nlohmann::json::parse(line);
        const std::string event = e.value("event", "");
        if (event == "time_effect") ++p.effects[e["kind"].get<std::string>()];
        if (event != "level_end") continue;
        std::ostringstream end;
        end << "level " << e["level"] << " attempt " << e["attempt"] << ": "
            << (e["won"].get<bool>() ? "won" : "lost") << ", money " << e["money"] << ", shaft "
            << e["units_at_shaft"];
        p.levelEnds.push_back(end.str());
    }
    const auto prefs = nlohmann::json::parse(std::ifstream(save / "preferences.json"));
    p.storedMoney = prefs.value("MoneyData_Value", 0);
    p.storedLevel = prefs.value("CurrentLevelID", 0);
    fs::remove_all(save);
    return p;
}

// A copy of the shipped content whose time effects have no clock to bend (and so do nothing).
fs::path ContentWithoutTimeEffects() {
    const fs::path copy = test::FreshFolder("em_time_effects_content");
    fs::copy(fs::path(EM_SOURCE_DIR) / "content", copy, fs::copy_options::recursive);
    const fs::path scene = copy / "scenes" / "game.json";
    std::stringstream text;
    text << std::ifstream(scene).rdbuf();
    std::string s = text.str();
    const std::string wired =
        R"({ "type": "TimeBeats", "timeManager": { "ref": ".", "component": "MyTimeManager" } })";
    const size_t at = s.find(wired);
    EXPECT_NE(at, std::string::npos) << "the game scene's TimeBeats is wired differently now";
    if (at != std::string::npos) s.replace(at, wired.size(), R"({ "type": "TimeBeats" })");
    std::ofstream(scene, std::ios::trunc) << s;
    return copy;
}

struct Series {
    const char* bot;
    uint64_t seed;
    int level, levels;
};

TEST(TimeEffectsRun, TheAutopilotsWinLoseAndEarnTheSameWithAndWithoutThem) {
    // Stretches of the first two chapters, as each bot plays them in one save. Together they meet
    // every effect: slow motion at each won shaft, freezes on rock hits and on failed mining gates
    // (lost levels, and levels played on with fewer units), sliding gates, retries of lost
    // levels with gems still flying as the level ends.
    const Series series[] = {
        {"good", 1, 0, 6},
        {"random", 1, 0, 8},
        {"bad", 1, 0, 8},
    };
    const fs::path plain = ContentWithoutTimeEffects();
    const fs::path shipped = fs::path(EM_SOURCE_DIR) / "content";
    std::map<std::string, int> seen;
    for (const Series& s : series) {
        SCOPED_TRACE(std::string(s.bot) + " bot, seed " + std::to_string(s.seed));
        const Played without = Play(plain, s.bot, s.seed, s.level, s.levels);
        const Played with = Play(shipped, s.bot, s.seed, s.level, s.levels);
        EXPECT_TRUE(without.effects.empty());
        EXPECT_FALSE(with.effects.empty());
        for (const auto& [kind, n] : with.effects)
            seen[kind] += n;
        EXPECT_GE(without.levelEnds.size(), static_cast<size_t>(s.levels));
        EXPECT_EQ(with.levelEnds, without.levelEnds);
        EXPECT_EQ(with.storedMoney, without.storedMoney);
        EXPECT_EQ(with.storedLevel, without.storedLevel);
    }
    EXPECT_GT(seen["slow_motion"], 0);
    EXPECT_GT(seen["freeze_frame"], 0);
    fs::remove_all(plain);
}

}  // namespace
}  // namespace em::app
