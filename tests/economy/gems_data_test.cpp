/*
 * Fills a gem table by hand with three templates and checks which one each level gives, then asks
 * an empty table for one and expects a logged error and an empty result.
 */
#include "economy/gems_data.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

TEST(GemsData, GetGemClampsTheLevelToTheTable) {
    Engine engine;
    GemsData gems;
    const GameObject* models[] = {GameObject::Create("Gem0"), GameObject::Create("Gem1"),
                                  GameObject::Create("Gem2")};
    for (const GameObject* m : models)
        gems._gems.emplace_back(m, std::string(m->Name()));
    struct Case {
        int level;
        int index;
    };
    // The last index is 2, so levels 3 and 40 both give the third gem, and -1 gives the first.
    for (const Case c :
         {Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{3, 2}, Case{40, 2}, Case{-1, 0}}) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(gems.GetGem(c.level).Prototype(), models[c.index]);
    }
}

TEST(GemsData, AnEmptyTableLogsAndGivesNoTemplate) {
    Engine engine;
    GemsData gems;
    LogCapture log;
    EXPECT_FALSE(gems.GetGem(0));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no gem templates"));
}

}  // namespace
}  // namespace em
