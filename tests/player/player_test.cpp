/*
 * Exercises how the player picks its object from the evolution units, and how those units are
 * changed by gains, losses and payments. PlayerTest writes the units directly and calls SetObject,
 * then reads the shown clone, the written level and the effect. Init has to come before a test
 * looks at clones, because none exist until then, and StartRace and EndRace bracket the time in
 * which a level-up may be celebrated. EvolutionUnitTest extends that fixture with a state graph,
 * money, a calendar and a flash, and changes the units through the manager. Its hooks write into
 * one journal, so a single comparison checks both what happened and in which order.
 */
#include "player/player.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "economy/money_particle_manager.h"
#include "feedback/hit_fx_canvas.h"
#include "flow/flow_test_graph.h"
#include "flow/game_controller.h"
#include "flow/state_transition_manager.h"
#include "platform/core/trace.h"
#include "platform/particles/particle_system.h"
#include "platform/services/haptics.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "player/evolution_unit_manager.h"
#include "player_rig.h"

namespace em {
namespace {

// A player rig with a level-up effect and two recorders: a count of onEvolve calls and the list of
// values written to PlayerLevel. Tests call Init themselves, since the starting year differs and
// one test needs the frame before it.
class PlayerTest : public ::testing::Test {
  protected:
    // The listeners are attached before any Init, so the object chosen by Init is counted too:
    // evolutions is already 1 after it.
    void SetUp() override {
        fx = GameObject::Create("LevelUpFx")->AddComponent<ParticleSystem>();
        // The effect must start silent, so that IsPlaying() can become true just through the
        // player.
        fx->playOnAwake = false;
        fx->Stop();
        rig.player->_levelUpFx = fx;
        rig.player->onEvolve.AddListener([this] { ++evolutions; });
        rig.playerLevel->OnValueChange().Subscribe(levels.Handler());
    }
    void Init(int year) { rig.player->Init(rig.track, year); }

    test::PlayerRig rig;
    ParticleSystem* fx = nullptr;
    int evolutions = 0;
    test::Seen<int> levels;
};

// With thresholds 0, 100, 500 and 1500, 250 units select index 1. That index is what PlayerLevel
// receives, while CurrentLvl() returns the units.
TEST_F(PlayerTest, InitStartsOnTheTrackWithTheStartingYearsObjectAndNoLevelUp) {
    Init(250);
    EXPECT_EQ(rig.follower->track.Get(), rig.track);
    EXPECT_EQ(rig.noOffset->track.Get(), rig.track);
    EXPECT_EQ(rig.units->Value(), 250);
    EXPECT_EQ(rig.CloneCount(), 4);
    EXPECT_EQ(rig.ShownClone(), 1) << "threshold 100 is the greatest not above 250";
    EXPECT_EQ(rig.player->CurrentObjectIndex(), 1);
    EXPECT_EQ(rig.player->GetCurrentObjectData(), rig.bank->objectDatasList[1]);
    EXPECT_EQ(rig.player->currentObjectItem.Get(),
              rig.player->objectPrefabList[1]->GetComponent<ObjectItem>());
    EXPECT_EQ(levels.values, std::vector<int>{1});
    EXPECT_EQ(evolutions, 1);
    EXPECT_FALSE(fx->IsPlaying()) << "no level-up before the race";
    EXPECT_EQ(rig.player->CurrentLvl(), 250) << "the units, not the object index";
}

// 499 is the last value before the threshold 500, so the selection stays at index 1, and even a
// SetObject(true) during the race must leave listeners and effect alone.
TEST_F(PlayerTest, SetObjectOnTheSameObjectChangesNothingAtAll) {
    Init(120);
    rig.player->StartRace();
    rig.units->SetValue(499);
    rig.player->SetObject(true);
    EXPECT_EQ(levels.values, std::vector<int>{1}) << "PlayerLevel is not written again";
    EXPECT_EQ(evolutions, 1);
    EXPECT_FALSE(fx->IsPlaying());
}

// The race decides about the effect, not the argument: SetObject(true) before the race plays
// nothing, SetObject(false) during it plays. Three evolutions are expected by the middle of the
// test, one from Init and two from SetObject.
TEST_F(PlayerTest, EvolvingShowsOneCloneAndPlaysTheLevelUpOnlyDuringTheRace) {
    Init(0);
    rig.units->SetValue(100);
    rig.player->SetObject(true);
    EXPECT_EQ(rig.ShownClone(), 1);
    EXPECT_EQ(rig.player->oldObjectIndex, 0);
    EXPECT_FALSE(fx->IsPlaying()) << "withFX has no say: the race has not started";

    EXPECT_FALSE(rig.carrierAnimator->GetBool("Upgrade")) << "no raised pose before the race";

    rig.player->StartRace();
    rig.units->SetValue(600);
    rig.player->SetObject(false);
    EXPECT_EQ(rig.ShownClone(), 2);
    EXPECT_TRUE(fx->IsPlaying());
    EXPECT_TRUE(rig.carrierAnimator->GetBool("Upgrade")) << "the new tool is raised";
    EXPECT_EQ(levels.values, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(evolutions, 3);

    // Stopped by hand, because the effect still plays from the last evolution and would hide
    // whether the swap after the race starts it again.
    fx->Stop();
    rig.player->EndRace();
    rig.units->SetValue(20);
    rig.player->SetObject(true);
    EXPECT_EQ(rig.ShownClone(), 0);
    EXPECT_FALSE(fx->IsPlaying()) << "the end-of-level swaps quietly";
}

TEST_F(PlayerTest, TheLevelUpCallsOnlyForALaterObjectDuringTheRace) {
    // Thresholds 0, 100, 500, 1500. Each case starts a level at `start`, optionally starts the
    // race, then moves the units to `to` and re-selects, as a gate, a rock, a purchase on the
    // menu or the shaft would.
    struct Case {
        const char* what;
        int start;
        bool racing;
        int to;
        int levelUps;
    };
    // The count includes Init, as the listener is attached before it. Going from 90 to 1600 units
    // moves from index 0 to index 3 and still gives one call: it is one per selection, not one per
    // threshold passed.
    const Case cases[] = {
        {"a level starting on a later object", 600, false, 600, 0},
        {"a head start bought on the menu", 90, false, 120, 0},
        {"a gate in the race, to the next object", 90, true, 120, 1},
        {"a gate in the race, two objects on", 90, true, 1600, 1},
        {"a gate in the race, the same object", 120, true, 400, 0},
        {"a rock in the race, back an object", 120, true, 50, 0},
        {"the shaft after the race, back an object", 600, false, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int levelUps = 0;
        const ListenerId id = rig.player->onLevelUp.AddListener([&] { ++levelUps; });
        // Ends the race a previous case may have left running. The rock case stops on index 0
        // while racing, so without this the next Init(600) would pick a later object during a race
        // and could count as a level-up.
        rig.player->EndRace();
        Init(c.start);
        if (c.racing) rig.player->StartRace();
        rig.units->SetValue(c.to);
        rig.player->SetObject(true);
        EXPECT_EQ(levelUps, c.levelUps);
        // The listener refers to the levelUps of this round, which dies at the end of the loop
        // body, so it has to be removed here.
        rig.player->onLevelUp.RemoveListener(id);
    }
}

TEST_F(PlayerTest, ANewToolPopsFromOnePointFourToOneOverAThirdOfASecond) {
    Init(0);
    rig.units->SetValue(100);
    rig.player->SetObject(true);
    // The pop scales the child named Mesh, not the clone itself, whose own scale is checked to be
    // 1 at the end.
    Transform& tool = *rig.player->objectPrefabList[1]->GetTransform().Find("Mesh");
    EXPECT_FLOAT_EQ(tool.LocalScale().x, 1.4f);
    for (int i = 0; i < 10; ++i)  // 1/6 s of 0.35 s, linear
        rig.Frame();
    // After 10 frames the scale is 1.4 - 0.4 * 0.1667 / 0.35, about 1.21. The 12 frames that
    // follow bring the time to 22/60 = 0.367 s, just past 0.35 s, where the scale must be exactly
    // 1 with no overshoot.
    EXPECT_NEAR(tool.LocalScale().y, 1.4f - 0.4f * (10.0f / 60.0f) / 0.35f, 1e-3f);
    for (int i = 0; i < 12; ++i)
        rig.Frame();
    EXPECT_EQ(tool.LocalScale(), glm::vec3(1.0f));
    EXPECT_EQ(rig.player->objectPrefabList[1]->GetTransform().LocalScale(), glm::vec3(1.0f));
}

// StartRace copies playerSpeed into the shared maximum speed and lets the controller move; EndRace
// takes both back, leaving a speed of 0.
TEST_F(PlayerTest, TheRacePublishesTheSpeedAndGrantsSteering) {
    rig.player->playerSpeed = 9.0f;
    rig.player->StartRace();
    EXPECT_TRUE(rig.player->gameStarted);
    EXPECT_EQ(rig.speedMax->Value(), 9.0f);
    EXPECT_TRUE(rig.controller->canMove);
    rig.player->EndRace();
    EXPECT_FALSE(rig.player->gameStarted);
    EXPECT_EQ(rig.speedMax->Value(), 0.0f);
    EXPECT_FALSE(rig.controller->canMove);
}

// The units already stand at 700 here, yet the index stays -1 and PlayerLevel unwritten until Init
// has made clones to show. Init then selects index 2, as 700 lies between 500 and 1500.
TEST_F(PlayerTest, AFirstFrameBeforeInitShowsNothingAndInitLaterShowsTheObject) {
    rig.units->SetValue(700);
    rig.Frame();  // the player's first frame: no clone exists yet
    EXPECT_EQ(rig.player->CurrentObjectIndex(), -1);
    EXPECT_TRUE(levels.values.empty());
    EXPECT_EQ(rig.speedMax->Value(), 0.0f);
    Init(700);
    EXPECT_EQ(rig.ShownClone(), 2);
    EXPECT_EQ(rig.player->CurrentObjectIndex(), 2);
}

// The raised pose after an evolution is a flourish: the tool comes down to its held pose by
// itself, and a tool still raised when the level ends is shown held at the next level.
TEST_F(PlayerTest, ARaisedToolFallsBackToItsHeldPoseAndANewLevelShowsItHeld) {
    const glm::quat held = EulerToQuat({70, 0, 0});
    // Looks the child up on each call instead of keeping a reference, so it stays right when Init
    // replaces the clones.
    auto mesh = [&](int i) -> Transform& {
        return *rig.player->objectPrefabList[static_cast<size_t>(i)]->GetTransform().Find("Mesh");
    };
    // The absolute value is needed because a quaternion and its negative are the same rotation. A
    // dot product above 0.9999 allows about 1.6 degrees of difference.
    auto isHeld = [&](const Transform& t) {
        return glm::length(t.LocalPosition()) < 1e-4f &&
               std::abs(glm::dot(t.LocalRotation(), held)) > 0.9999f;
    };
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            rig.Frame();
    };
    Init(0);
    rig.player->StartRace();
    rig.units->SetValue(100);
    rig.player->SetObject(true);
    frames(20);  // a third of a second: raised
    EXPECT_NEAR(mesh(1).LocalPosition().y, 0.3f, 1e-4f);
    frames(40);  // a second in all: back down
    EXPECT_TRUE(isHeld(mesh(1)));

    // The level ends while a new tool is still raised (the last gate, the shaft): the next
    // level shows it again before it came down.
    rig.units->SetValue(600);
    // Ten frames are a sixth of a second, too short for the tool to come down, so EndRace arrives
    // in the middle of the raised pose.
    rig.player->SetObject(true);
    frames(10);
    EXPECT_FALSE(isHeld(mesh(2)));
    rig.player->EndRace();

    // Selects index 2 again, the very object that was left raised. The check right after Init
    // covers the pose at the moment of showing, and the one after 60 frames shows that no rest of
    // the old raise plays on.
    Init(600);
    EXPECT_EQ(rig.ShownClone(), 2);
    EXPECT_TRUE(isHeld(mesh(2))) << "shown outside the race, the tool holds at once";
    frames(60);
    EXPECT_TRUE(isHeld(mesh(2)));
}

TEST_F(PlayerTest, InitForEveryLevelKeepsExactlyOneSetOfClones) {
    for (int year : {0, 600, 1600}) {
        Init(year);
        // The frame gives clones dropped by Init the time to go before they are counted.
        rig.Frame();
        EXPECT_EQ(rig.CloneCount(), 4);
        EXPECT_EQ(rig.player->objectPrefabList.size(), 4u);
    }
    EXPECT_EQ(rig.ShownClone(), 3);
    // A timeline that changed between levels gets a fresh set; the old one goes.
    rig.bank->objectDatasList.pop_back();
    // The list lost its entry for threshold 1500, so three clones are expected instead of four.
    Init(0);
    rig.Frame();
    EXPECT_EQ(rig.CloneCount(), 3);
    EXPECT_EQ(rig.ShownClone(), 0);
}

TEST_F(PlayerTest, FillFollowsTheUnits) {
    Init(200);
    EXPECT_NEAR(rig.player->GetFill(), 1.0f / 3.0f, 1e-6f);
    // The index counts from zero in the thresholds 0, 100, 500, 1500.
    EXPECT_EQ(rig.player->GetValByLvl(2), 500);
}

// ---------------------------------------------------------------------------------------------
// EvolutionUnitManager
// ---------------------------------------------------------------------------------------------

class EvolutionUnitTest : public PlayerTest {
  protected:
    // Adds what the manager touches besides the units, and enters InGame so that the graph's top
    // state reads "Playing" when a test begins.
    void SetUp() override {
        PlayerTest::SetUp();
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        graph.Start(*rig.engine);
        auto* transitions =
            GameObject::Create("Transitions")->AddComponent<StateTransitionManager>();
        transitions->stateMachineManager = graph.topManager;
        transitions->statesBank = {graph.menu, graph.playing, graph.won, graph.lost};
        game = GameObject::Create("Game")->AddComponent<GameController>();
        game->_moneyData = money.get();
        transitions->SetState(StateTransitionManager::States::InGame);
        // The controller has one state and no transitions, so nothing consumes a trigger once it
        // is set, and Tint() can read it later.
        calendarController.parameters = {{"positive", AnimatorParameterKind::Trigger},
                                         {"negative", AnimatorParameterKind::Trigger}};
        calendarController.states.emplace_back();
        calendarController.states.back().name = "Idle";
        calendarController.Link();
        GameObject* calendarObject = GameObject::Create("Calendar");
        calendar = calendarObject->AddComponent<Animator>();
        calendar->controller = &calendarController;
        calendarObject->AddComponent<CalendarTextVisual>()->myAnimator = calendar;
        GameObject* flashObject = GameObject::Create("Flash");
        flashObject->AddComponent<CanvasGroup>();
        flashImage = flashObject->AddComponent<Image>();
        flashObject->AddComponent<HitFXCanvas>()->blurIMG = flashImage;
        // The hook is global and captures this fixture, which is why TearDown must clear it.
        Haptics::SetDeviceHook(
            [this](HapticKind k) { journal.Write("haptic " + std::string(ToString(k))); });
        probe = {&journal, "units"};
        rig.units->OnValueChange().Subscribe(probe.Get());
        rig.manager->onUnitsChanged.AddListener(
            [this](int amount) { journal.Write("changed " + std::to_string(amount)); });
        // Records the top state along with the index, which shows whether the game was already
        // lost when the object was selected.
        rig.player->onEvolve.AddListener([this] {
            journal.Write("object " + std::to_string(rig.player->CurrentObjectIndex()) + " (" +
                          graph.Top() + ")");
        });
    }
    void TearDown() override {
        Haptics::SetDeviceHook({});
        // The probe belongs to this derived class and is destroyed before the rig in the base, so
        // the units must let go of it first.
        rig.units->OnValueChange().Unsubscribe(probe.Get());
        // The machines' objects go while the graph's assets still live.
        rig.engine->ResetScene("Done");
    }

    /// The calendar's tint so far: "positive", "negative", "both" or "none" (triggers stay set).
    std::string Tint() {
        // Reads both triggers before resetting them, so each call reports just the tint set since
        // the call before.
        const bool p = calendar->GetBool("positive"), n = calendar->GetBool("negative");
        calendar->ResetTrigger("positive");
        calendar->ResetTrigger("negative");
        return p && n ? "both" : p ? "positive" : n ? "negative" : "none";
    }

    AnimatorController calendarController;
    Animator* calendar = nullptr;
    Image* flashImage = nullptr;
    std::unique_ptr<MoneyData> money;
    flowtest::FlowGraph graph;
    GameController* game = nullptr;
    test::Journal journal;
    test::Journal::IntProbe probe;
};

TEST_F(EvolutionUnitTest, UnitsBelowZeroLoseTheLevelThenFloorAtZero) {
    Init(120);
    rig.player->StartRace();
    journal.lines.clear();
    rig.manager->canBeNegative = false;
    rig.manager->UpdateEvolutionUnit(-150, Color{1, 0, 0, 1});
    // 120 - 150 is written as -30 first and then corrected to 0, so listeners see both values. The
    // change event carries the requested -150, not the 120 really taken, and the object is
    // selected after the state has become Lost.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"units -30", "units 0", "changed -150",
                                                       "haptic light", "object 0 (Lost)"}));
    EXPECT_EQ(graph.Top(), "Lost");
    EXPECT_EQ(rig.units->Value(), 0);
    EXPECT_EQ(Tint(), "negative");
    EXPECT_EQ(flashImage->color, (Color{1, 0, 0, 1})) << "the screen flashes the given colour";
}

// The form with a colour tints by sign, with 0 on the negative side. The units stay near 300
// throughout, so no case ends the level.
TEST_F(EvolutionUnitTest, TheCalendarTintsByTheSignAndNothingCountsAsALoss) {
    Init(300);
    const struct {
        int amount;
        const char* tint;
    } cases[] = {{5, "positive"}, {1, "positive"}, {0, "negative"}, {-3, "negative"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        rig.manager->UpdateEvolutionUnit(c.amount, Color{0, 0, 1, 1});
        EXPECT_EQ(Tint(), c.tint);
    }
    rig.manager->UpdateEvolutionUnit(-7);
    EXPECT_EQ(Tint(), "positive") << "the paying form is always positive";
}

TEST_F(EvolutionUnitTest, NegativeUnitsStayWhenAllowedAndNothingIsLost) {
    Init(120);
    journal.lines.clear();
    rig.manager->canBeNegative = true;
    rig.manager->UpdateEvolutionUnit(-150, Color{1, 0, 0, 1});
    EXPECT_EQ(rig.units->Value(), -30);
    EXPECT_EQ(graph.Top(), "Playing");
    // -30 lies below even the threshold 0, and the first object is shown all the same.
    EXPECT_EQ(rig.ShownClone(), 0);
}

TEST_F(EvolutionUnitTest, AGainReselectsTheObject) {
    Init(90);
    journal.lines.clear();
    rig.manager->UpdateEvolutionUnit(20, Color{0, 1, 0, 1});
    // 90 + 20 = 110 crosses the threshold 100, so the gain ends with object 1 selected.
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"units 110", "changed 20", "haptic light",
                                                       "object 1 (Playing)"}));
}

TEST_F(EvolutionUnitTest, ThePayingFormSpendsUnitsForFiveMoneyEachWithoutReselecting) {
    Init(40);
    GameObject* popupObject = GameObject::Create("Popup");
    auto* label = popupObject->AddComponent<Text>();
    auto* popup = popupObject->AddComponent<MoneyParticleManager>();
    popup->text = label;
    // A single reaction makes the text predictable, whichever way one is picked.
    popup->positiveReactions = {"Nice!"};
    money->SetValue(100);
    money->SetVisualValue(100.0f);
    journal.lines.clear();
    rig.manager->UpdateEvolutionUnit(-12);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"units 28", "changed -12", "haptic medium"}));
    // 12 units at 5 each earn 60 on top of 100. The visual value has to arrive at the same sum.
    EXPECT_EQ(money->Value(), 160);
    EXPECT_FLOAT_EQ(money->VisualValue(), 160.0f);
    EXPECT_EQ(label->text, "Nice!\n60$") << "the pop-up shows the money earned";

    // Past zero: floored, never lost, and every unit taken still pays.
    journal.lines.clear();
    rig.manager->UpdateEvolutionUnit(-50);
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"units -22", "units 0", "changed -50", "haptic medium"}));
    EXPECT_EQ(graph.Top(), "Playing");
    // The full 50 units are paid, 250 in money, although just 28 were left: 160 + 250 = 410.
    EXPECT_EQ(money->Value(), 410);
    EXPECT_EQ(label->text, "Nice!\n250$");
}

// Both sums would pass the end of the range by 5 and must stop there instead of wrapping.
// canBeNegative has to be true, or the lower result would be floored at 0.
TEST_F(EvolutionUnitTest, SumsHoldAtTheEndsOfTheIntRange) {
    rig.units->SetValue(INT_MAX - 5);
    rig.manager->canBeNegative = true;
    rig.manager->UpdateEvolutionUnit(10, Color{});
    EXPECT_EQ(rig.units->Value(), INT_MAX);
    rig.units->SetValue(INT_MIN + 5);
    rig.manager->UpdateEvolutionUnit(-10);
    EXPECT_EQ(rig.units->Value(), INT_MIN);
}

TEST_F(EvolutionUnitTest, WithoutAUnitsAssetNothingHappensButALogLine) {
    rig.manager->playerEvolutionUnitData = nullptr;
    LogCapture log;
    rig.manager->UpdateEvolutionUnit(-5, Color{});
    rig.manager->UpdateEvolutionUnit(-5);
    // One error for each form of the call. The empty journal shows that both return before the
    // change event and the haptic.
    EXPECT_EQ(log.Count(LogLevel::Error), 2u);
    EXPECT_TRUE(journal.lines.empty());
}

}  // namespace
}  // namespace em
