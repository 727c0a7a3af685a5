// The tool's blows in a whole level as a player meets them: every hit on the mining gate's
// group and every step of the end shaft comes with the tool's blow (its sound and sparks), in
// the frame the swing clip shows it, also the shaft steps whose cost changes the carried tool.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/level_lines.h"
#include "common/temp_folder.h"

namespace em {
namespace {

namespace fs = std::filesystem;
TEST(ToolBlow, EveryHitAndEveryShaftStepOfLevelOneComesWithTheToolsBlow) {
    const fs::path save = test::FreshFolder("em_tool_blow");
    {
        test::GameDriver game(save);
        ASSERT_TRUE(game.Ok());
        ASSERT_TRUE(game.Ready());
        std::vector<std::string> trace;
        ASSERT_TRUE(test::WinLevelOne(game, &trace)) << "state " << game.State();

        std::vector<long> blows, hits, steps;
        std::set<long> blowSounds;
        std::vector<std::string> tools;  // the tool of each blow, in order
        for (const std::string& line : trace) {
            const auto j = nlohmann::json::parse(line);
            const std::string event = j.value("event", "");
            const long frame = j.value("frame", -1L);
            if (event == "tool_impact") {
                blows.push_back(frame);
                tools.push_back(j["tool"]);
            }
            if (event == "sound" && j.value("name", "") == "mine_hit") blowSounds.insert(frame);
            if (event == "blocks_hit") hits.push_back(frame);
            if (event == "shaft_step") steps.push_back(frame);
        }
        ASSERT_EQ(hits.size(), 4u) << "four swings at the mining gate";
        ASSERT_GE(steps.size(), 3u);
        EXPECT_EQ(blows.size(), hits.size() + steps.size()) << "one blow per hit and per step";
        for (const long f : blows)
            EXPECT_TRUE(blowSounds.count(f)) << "the blow at frame " << f << " sounds";
        auto blowNear = [&](long frame, long before) {
            for (const long b : blows)
                if (b <= frame && frame - b <= before) return true;
            return false;
        };
        for (const long h : hits)
            EXPECT_TRUE(blowNear(h, 0)) << "the hit at frame " << h << " is the blow's";
        // A step lands with its blow, or in the frame after it.
        for (const long s : steps)
            EXPECT_TRUE(blowNear(s, 1)) << "the shaft step at frame " << s << " has no blow";
        int changes = 0;
        for (size_t i = 1; i < tools.size(); ++i)
            changes += tools[i] != tools[i - 1] ? 1 : 0;
        EXPECT_GE(changes, 1) << "the shaft's cost changes the tool on the way down: "
                              << ::testing::PrintToString(tools);
    }
    fs::remove_all(save);
}

}  // namespace
}  // namespace em
