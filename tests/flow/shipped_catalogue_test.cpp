// The shipped catalogue and timeline have the shape the game is built around: six chapters
// of five sub-levels with a looped one in each, every level template a playable level (a track
// of 30 to 60 s of running, gates, one to three mining gates within the timeline, an end shaft
// of 8 to 30 groups), and a timeline of twelve or more objects with rising years, each with a
// mesh of its own.
#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <set>
#include <string>
#include <vector>

#include "common/game_driver.h"
#include "common/shipped_run.h"
#include "economy/gems_data.h"
#include "economy/upgrade_data.h"
#include "flow/level.h"
#include "flow/levels_bank.h"
#include "platform/content/data_asset.h"
#include "platform/render/renderers.h"
#include "platform/spline/path_follower.h"
#include "player/object_data.h"
#include "track/ending_manager.h"
#include "track/gate_placement.h"
#include "track/mining_gate.h"
#include "track/shaft_cost.h"

namespace em {
namespace {

// Gathers the T components of a template's whole object tree. The cast is there because the search
// needs a non-const root while Prototype() results are held as const here; the tests only read
// through the pointers they get back.
template <class T>
std::vector<T*> All(const GameObject& root) {
    std::vector<T*> out;
    const_cast<GameObject&>(root).GetComponentsInChildren<T>(out, true);
    return out;
}

// Runs a whole game for each test and finds the two banks by asset name. Both bank pointers are
// borrowed from the registry, so a test must not use them once game_ is reset.
class ShippedCatalogue : public ::testing::Test {
  protected:
    void SetUp() override {
        // One folder a test: ctest runs them side by side.
        save_ = test::FreshFolder(std::string("em_shipped_catalogue_") +
                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        game_ = std::make_unique<test::GameDriver>(save_);
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown. That is
        // why the tests dereference bank_ and timeline_ without checking them again.
        ASSERT_TRUE(game_->Ok());
        bank_ = AssetRegistry::Find<LevelsBank>("Levels");
        timeline_ = AssetRegistry::Find<ObjectDataBank>("Timeline");
        ASSERT_NE(bank_, nullptr);
        ASSERT_NE(timeline_, nullptr);
    }
    void TearDown() override {
        // The driver was given this folder, so it has to be gone before the folder is removed.
        game_.reset();
        std::filesystem::remove_all(save_);
    }
    std::filesystem::path save_;
    std::unique_ptr<test::GameDriver> game_;
    LevelsBank* bank_ = nullptr;
    ObjectDataBank* timeline_ = nullptr;
};

TEST_F(ShippedCatalogue, SixChaptersOfFiveSubLevelsEachWithALoopedOne) {
    ASSERT_EQ(bank_->chapters.size(), 6u);
    size_t total = 0;
    // Declared outside the chapter loop, so a template path repeated in a different chapter is
    // caught too: insert() then returns false in second.
    std::set<std::string> templates;
    for (const ChapterData* c : bank_->chapters) {
        ASSERT_NE(c, nullptr);
        // Fatal, as is the chapter count above, because the last check indexes chapters[0] and its
        // subLevels[0].
        ASSERT_FALSE(c->subLevels.empty()) << c->Name();
        bool looped = false;
        for (const LevelData* l : c->subLevels) {
            ASSERT_NE(l, nullptr) << c->Name();
            looped = looped || l->isLooped;
            EXPECT_TRUE(templates.insert(std::string(l->levelPrefab.Path())).second)
                << l->Name() << " shares its template with another sub-level";
        }
        EXPECT_TRUE(looped) << c->Name() << " has no sub-level played again after the first pass";
        EXPECT_EQ(c->subLevels.size(), 5u) << c->Name();
        total += c->subLevels.size();
    }
    EXPECT_EQ(total, 30u);
    EXPECT_FALSE(bank_->chapters[0]->subLevels[0]->isLooped) << "the first lesson is played once";
}

TEST_F(ShippedCatalogue, EveryTemplateIsAPlayableLevel) {
    const int tools = static_cast<int>(timeline_->objectDatasList.size());
    for (const ChapterData* c : bank_->chapters) {
        for (const LevelData* l : c->subLevels) {
            // Adds the sub-level's name to each failure below, since messages such as "no track"
            // don't say where they arose.
            SCOPED_TRACE(std::string(l->Name()));
            const GameObject* root = l->levelPrefab.Prototype();
            ASSERT_NE(root, nullptr);
            const std::vector<Level*> level = All<Level>(*root);
            ASSERT_EQ(level.size(), 1u);
            const SplineTrack* track = level[0]->levelSpline.Get();
            ASSERT_NE(track, nullptr) << "no track";
            // A template's track builds no samples; its control polyline is a close lower bound.
            float length = 0.0f;
            // Starts at 1 to pair each point with the one before. A track with no points or a
            // single one adds up to 0 and fails the lower bound.
            for (size_t i = 1; i < track->points.size(); ++i)
                length += glm::distance(track->points[i], track->points[i - 1]);
            // At 8 units a second, 240 units give exactly 30 s and pass, and 488 units give the
            // upper limit of 61 s.
            const float seconds = length / 8.0f;  // the runner's speed in the scene
            EXPECT_GE(seconds, 30.0f);
            EXPECT_LE(seconds, 61.0f);
            // The two kinds of gate are counted together, so three of one kind and none of the
            // other is enough.
            EXPECT_GE(All<GateArea>(*root).size() + All<GateBounce>(*root).size(), 3u);
            const std::vector<MiningGate*> mines = All<MiningGate>(*root);
            EXPECT_GE(mines.size(), 1u);
            EXPECT_LE(mines.size(), 3u);
            for (const MiningGate* m : mines) {
                EXPECT_GE(m->PickLvl(), 1) << "a gate of the lowest tool pays no gems";
                // Pick levels count from 0 like the timeline's indices: with 12 objects, levels 1
                // to 11 pass and 12 fails.
                EXPECT_LT(m->PickLvl(), tools) << "beyond the timeline";
            }
            const std::vector<EndingManager*> shaft = All<EndingManager>(*root);
            ASSERT_EQ(shaft.size(), 1u);
            EXPECT_GE(shaft[0]->_blocks.size(), 8u);
            EXPECT_LE(shaft[0]->_blocks.size(), 30u) << "deeper than a run ever mines";
            // GetComponent looks on the EndingManager's own object, so a ShaftCost placed on a
            // child would not satisfy this.
            EXPECT_NE(shaft[0]->GetGameObject().GetComponent<ShaftCost>(), nullptr)
                << "the Rich shaft upgrade would not reach this shaft";
        }
    }
}

TEST_F(ShippedCatalogue, TheTimelineHasTwelveOrMoreToolsWithRisingYearsAndAGemPerToolLevel) {
    const auto& list = timeline_->objectDatasList;
    ASSERT_GE(list.size(), 12u);
    EXPECT_EQ(list[0]->unitDisplay, 0) << "the plain stone is carried from the start";
    std::set<std::string> prefabs;
    // The comparison is strict, so two objects with the same year fail. As the first is at 0, the
    // later ones must all be positive.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GT(list[i]->unitDisplay, list[i - 1]->unitDisplay) << list[i]->Name();
    std::set<const MeshAsset*> meshes;
    for (const ObjectData* d : list) {
        EXPECT_TRUE(prefabs.insert(std::string(d->prefab.Path())).second) << d->Name();
        const GameObject* tool = d->prefab.Prototype();
        ASSERT_NE(tool, nullptr) << d->Name();
        const std::vector<MeshRenderer*> renderers = All<MeshRenderer>(*tool);
        ASSERT_FALSE(renderers.empty()) << d->Name();
        // Meshes are compared by asset address, and only the first renderer found in each prefab
        // counts; further renderers may share theirs.
        EXPECT_TRUE(meshes.insert(renderers[0]->meshAsset).second)
            << d->Name() << " shares its mesh with another tool";
    }
    const GemsData* gems = AssetRegistry::Find<GemsData>("Gems");
    ASSERT_NE(gems, nullptr);
    // Twelve tools need at least twelve gems; spare gems are allowed.
    EXPECT_GE(gems->_gems.size(), list.size()) << "a mining gate of the best tool has its own gem";
}

// Checks that the three upgrades exist under these asset names and that both their value and cost
// links are set, not which data they point to.
TEST_F(ShippedCatalogue, ThreeUpgradesEachFeedingAValueTheGameReads) {
    for (const char* name : {"UpgradeStartUnits", "UpgradeGemValue", "UpgradeShaftCost"}) {
        const UpgradeData* u = AssetRegistry::Find<UpgradeData>(name);
        ASSERT_NE(u, nullptr) << name;
        EXPECT_NE(u->upgradeValueFloatData, nullptr) << name;
        EXPECT_NE(u->upgradeMoneyCostFloatData, nullptr) << name;
    }
}

}  // namespace
}  // namespace em
