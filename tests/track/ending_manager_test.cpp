/*
 * Tests the shaft sequence that closes a level and the end-screen display of the carried object.
 * The fixture sets a character with a tool before a shaft of block groups and winds time forward.
 * After EndingTrigger the character is pulled to the pivot; then each blow spends units, pays
 * money, removes a group and lowers the character, until units or groups run out and a win is
 * logged. Step order, costs and win reasons are read from the logged events. The display tests
 * need no shaft: they set the player's current object and call Toggle, with or without Prepare
 * first.
 */
#include "track/ending_manager.h"

#include <gtest/gtest.h>

#include <climits>

#include "platform/core/log.h"
#include "player/player_controller.h"
#include "track/tool_instance.h"
#include "track/track_fixture.h"

namespace em {
namespace {

// A character (a PlayerController carrying a tool) before a shaft of `groups` block groups.
class ShaftTest : public test::TrackWorld {
  protected:
    void SetUp() override {
        TrackWorld::SetUp();
        GameObject* c = GameObject::Create("Character");
        c->GetTransform().SetPosition({0, 0, 20});
        c->AddComponent<PlayerController>();
        character = c;
        // The tool hangs under the character, and the tests switch its object off to make the
        // shaft find no tool.
        GameObject* t = GameObject::Create("Tool", &c->GetTransform());
        tool = t->AddComponent<ToolInstance>();
        Frames(1);
    }
    EndingManager* MakeShaft(int groups) {
        GameObject* shaft = GameObject::Create("Shaft");
        // Built inactive so that the units, the pivot and the groups are all wired before the
        // shaft goes live.
        shaft->SetActive(false);
        auto* e = shaft->AddComponent<EndingManager>();
        e->playerEvolutionUnitData = units.get();
        GameObject* top = GameObject::Create("Top", &shaft->GetTransform());
        top->GetTransform().SetPosition({0, 10, 30});
        e->_minePivot = &top->GetTransform();
        for (int i = 0; i < groups; ++i) {
            GameObject* g = GameObject::Create("B" + std::to_string(i), &shaft->GetTransform());
            // Groups sit 1.5 apart from y = 9 down (9, 7.5, 6 ...), the same distance the
            // character sinks per step.
            g->GetTransform().SetPosition({0, 9.0f - 1.5f * static_cast<float>(i), 30});
            e->_blocks.emplace_back(g->AddComponent<Blocks>());
        }
        shaft->SetActive(true);
        Frames(1);
        return e;
    }
    // Reading events also drains them: the table test below expects a single ending_win per row
    // although earlier rows logged theirs.
    std::vector<std::string> Steps() { return Events({"shaft_step", "ending_win"}); }

    GameObject* character = nullptr;
    ToolInstance* tool = nullptr;
};

TEST(ShaftCostTest, EachDeeperStepCostsMore) {
    // The figures fit floor(-(1 + ln(i + 1)) * 5). Step 0 gives -5, and step 1 gives floor(-8.47)
    // = -9. Rounding goes toward the higher cost.
    const int expected[] = {5, 9, 11, 12, 14, 14, 15, 16, 16, 17};
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(EndingManager::StepCost(i, 5), -expected[i]);
    }
    EXPECT_EQ(EndingManager::StepCost(0, 0), 0);
    EXPECT_EQ(EndingManager::StepCost(1, 1), -2);  // floor(-1.693)
    // A cost past the int range holds at its end instead of wrapping into a gain.
    EXPECT_EQ(EndingManager::StepCost(9, INT_MAX), INT_MIN);
    // A negative base turns the cost into a gain, which is held at the top of the int range in the
    // same way.
    EXPECT_EQ(EndingManager::StepCost(9, INT_MIN), INT_MAX);
}

TEST_F(ShaftTest, UnitsRunOutMidShaftTheLastStepPaysInFullThenTheWin) {
    EndingManager* e = MakeShaft(6);
    // Six units cover step 0 (cost 5) and leave 1. Step 1 costs 9, takes that last unit and still
    // pays 9 * 5 = 45, so the money is 25 + 45 = 70 and the units stop at 0, not at -8.
    units->SetValue(6);
    Events();
    e->EndingTrigger();
    Seconds(0.36);
    EXPECT_EQ(character->GetTransform().Position(), glm::vec3(0, 10, 30)) << "on the pivot";
    Seconds(3.0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"shaft_step step=0 units=6 cost=5 money=25",
                                                 "shaft_step step=1 units=1 cost=9 money=45",
                                                 "ending_win steps=2 why=no units left"}));
    EXPECT_EQ(units->Value(), 0);
    EXPECT_EQ(money->Value(), 70) << "5 money for every unit a step took, the last in full";
    EXPECT_NEAR(character->GetTransform().Position().y, 10.0f - 2 * 1.5f, 1e-4f);
    EXPECT_FALSE(e->_blocks[0]);
    EXPECT_FALSE(e->_blocks[1]);
    EXPECT_TRUE(e->_blocks[2]) << "the groups below stay";
}

TEST_F(ShaftTest, AShaftMinedOutWinsWithoutReadingPastItsLastGroup) {
    EndingManager* e = MakeShaft(2);
    units->SetValue(1000);
    Events();
    e->EndingTrigger();
    e->EndingTrigger();  // a second trigger starts no second loop
    Seconds(3.0);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"shaft_step step=0 units=1000 cost=5 money=25",
                                                 "shaft_step step=1 units=995 cost=9 money=45",
                                                 "ending_win steps=2 why=shaft mined out"}));
    // The index ends one past the last group, equal to the group count, so it must not be used to
    // read a block.
    EXPECT_EQ(e->CurrentIndex(), 2);
}

TEST_F(ShaftTest, StepsComeEvery06SecondsAfterTheArrival) {
    EndingManager* e = MakeShaft(3);
    units->SetValue(100);
    e->EndingTrigger();
    const double start = Time::Now();
    Events();
    Seconds(3.0);
    const auto at = Times("shaft_step");
    ASSERT_EQ(at.size(), 3u);
    // Pull 0.35, wait 0.35, then the step lands with the tool's blow: with no carrier to
    // animate it, the blow comes as the 0.5 s swing ends, 1.2 s after the trigger (a few
    // frames more: the pull, the swing and the step each resume in a frame at or after their
    // moment).
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(at[i] - start, 1.2 + 0.6 * static_cast<double>(i), 5 * test::kStep);
}

TEST_F(ShaftTest, NoUnitsAnEmptyShaftNoToolOrAMissingGroupWinAtOnce) {
    struct Case {
        const char* name;
        int units, groups;
        bool dropTool, dropGroup;
        const char* why;
    };
    const Case cases[] = {{"no units", 0, 3, false, false, "no units left"},
                          {"no groups", 10, 0, false, false, "shaft mined out"},
                          {"no tool", 10, 3, true, false, "no tool"},
                          {"a missing group", 10, 3, false, true, "no block group"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndingManager* e = MakeShaft(c.groups);
        units->SetValue(c.units);
        // With its object inactive the tool no longer counts as carried, though the component
        // still exists.
        if (c.dropTool) tool->GetGameObject().SetActive(false);
        if (c.dropGroup) {
            // The list keeps its three entries and the first one goes empty, so the reason is a
            // missing group and not a mined-out shaft. The frame lets the destruction take effect.
            Destroy(&e->_blocks[0]->GetGameObject());
            Frames(1);
        }
        Events();
        LogCapture log;
        e->EndingTrigger();
        // One second is less than the 1.2 s the first blow needs, so the win cannot have waited
        // for a step.
        Seconds(1.0);
        EXPECT_EQ(Steps(),
                  (std::vector<std::string>{"ending_win steps=0 why=" + std::string(c.why)}));
        EXPECT_EQ(units->Value(), c.units);
        // The rows share one fixture: the tool comes back on and the old shaft goes, so neither
        // affects the next row.
        tool->GetGameObject().SetActive(true);
        Destroy(&e->GetGameObject());
        Frames(1);
    }
}

TEST_F(ShaftTest, TheEndScreenShowsACloneOfTheCarriedObject) {
    GameObject* storage = GameObject::Create("Storage");
    storage->SetActive(false);
    GameObject* axe = GameObject::Create("Axe", &storage->GetTransform());
    objects[1]->prefab = TemplateRef(axe, "test axe");
    player->currentObjectData = objects[1].get();
    GameObject* shelf = GameObject::Create("Shelf");
    auto* v = shelf->AddComponent<EndingObjectVisualizer>();
    // Without Prepare, Toggle has no copy to show and clones the current object's template under
    // the shelf.
    v->Toggle();
    ASSERT_EQ(shelf->GetTransform().ChildCount(), 1u);
    EXPECT_EQ(shelf->GetTransform().Child(0)->GetGameObject().Name(), "Axe");
    player->currentObjectData = nullptr;
    LogCapture log;
    v->Toggle();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "no object"));
}

// The copies made as a level starts are what the end screen shows: no clone at the win, each
// shown as its template places it (not as an earlier win left it turned), one at a time.
TEST_F(ShaftTest, TheEndScreenShowsTheTimelineCopiesMadeBeforehand) {
    GameObject* storage = GameObject::Create("Storage");
    storage->SetActive(false);
    const char* names[] = {"Stick", "Axe", "Club"};
    // The names array holds three entries, so the fixture must not supply more than three objects.
    for (size_t i = 0; i < objects.size(); ++i) {
        GameObject* t = GameObject::Create(names[i], &storage->GetTransform());
        t->GetTransform().SetLocalPosition({0.0f, 1.0f + static_cast<float>(i), 0.0f});
        objects[i]->prefab = TemplateRef(t, names[i]);
    }
    GameObject* shelf = GameObject::Create("Shelf");
    auto* v = shelf->AddComponent<EndingObjectVisualizer>();
    v->spinSpeed = 90.0f;
    v->Prepare();
    v->Prepare();  // a second level of the same timeline keeps the copies
    Transform& st = shelf->GetTransform();
    ASSERT_EQ(st.ChildCount(), objects.size());
    // Joins the names of the active children, so an empty string means nothing is shown and two
    // visible copies would read as one longer name.
    auto shown = [&] {
        std::string out;
        for (size_t i = 0; i < st.ChildCount(); ++i)
            if (st.Child(i)->GetGameObject().ActiveSelf())
                out += st.Child(i)->GetGameObject().Name();
        return out;
    };
    EXPECT_EQ(shown(), "");
    player->currentObjectData = objects[1].get();
    v->Toggle();
    EXPECT_EQ(shown(), "Axe");
    // Copies follow the order of the objects, so child 1 is the axe. The reference stays good
    // because later toggles only switch copies on and off.
    Transform& axe = *st.Child(1);
    const glm::quat placed = axe.LocalRotation();
    Seconds(0.5);
    // The dot of two unit quaternions is the cosine of half the angle between them, so below 0.99
    // means a turn of more than about 16 degrees. The absolute value is needed because q and -q
    // are the same rotation.
    EXPECT_LT(std::abs(glm::dot(axe.LocalRotation(), placed)), 0.99f);  // it turned
    player->currentObjectData = objects[2].get();
    v->Toggle();
    EXPECT_EQ(shown(), "Club");
    player->currentObjectData = objects[1].get();
    v->Toggle();
    EXPECT_EQ(shown(), "Axe");
    // Above 0.9999 leaves less than about 2 degrees: showing the axe again put it back to its
    // template rotation, and no frame has run since to turn it.
    EXPECT_GT(std::abs(glm::dot(axe.LocalRotation(), placed)), 0.9999f);
    EXPECT_FLOAT_EQ(axe.LocalPosition().y, 2.0f);
    EXPECT_EQ(st.ChildCount(), objects.size());  // nothing was cloned at the win
}

}  // namespace
}  // namespace em
