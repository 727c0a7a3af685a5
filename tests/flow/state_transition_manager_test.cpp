/*
 * Sends requests to StateTransitionManager and reads which state the machine behind it ends up in.
 * The fixture connects the manager to a small state graph and to a bank of four states. Tests
 * request a state by enum value or by State pointer, and step frames when the request has a delay.
 * Undelayed requests take effect within the call, while delayed ones count scaled game time.
 */
#include "flow/state_transition_manager.h"

#include <gtest/gtest.h>

#include "flow_test_graph.h"
#include "platform/core/log.h"
#include "platform/core/time.h"

namespace em {
namespace {

using States = StateTransitionManager::States;
constexpr double kFrame = 1.0 / 60.0;

class StateTransitionManagerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        graph.Start(engine);
        manager = GameObject::Create("Transitions")->AddComponent<StateTransitionManager>();
        manager->stateMachineManager = graph.topManager;
        // The order matters: the tests expect Menu, InGame, Win and Fail to select these four in
        // turn.
        manager->statesBank = {graph.menu, graph.playing, graph.won, graph.lost};
    }
    /// Runs frames until `seconds` of real time have passed.
    void Play(double seconds) {
        // Adding 1/60 repeatedly can end a hair below the target; the small margin stops that
        // rounding from costing an extra frame. Play(0.45) runs 27 frames.
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            engine.RunFrame(kFrame);
    }

    // Declared before the engine and so destroyed after it, which keeps the states alive while the
    // engine shuts down.
    flowtest::FlowGraph graph;
    Engine engine;
    StateTransitionManager* manager = nullptr;
};

TEST_F(StateTransitionManagerTest, EachTopLevelValueRequestsItsBankState) {
    EXPECT_EQ(graph.Top(), "Menu");
    manager->SetState(States::InGame);
    EXPECT_EQ(graph.Top(), "Playing");
    manager->SetState(States::Fail);
    EXPECT_EQ(graph.Top(), "Lost");
    // Menu is requested from Lost, since the graph has no manual transition from Playing to Menu
    // and the machine would refuse it.
    manager->SetState(States::Menu);
    EXPECT_EQ(graph.Top(), "Menu");
    manager->SetState(States::InGame);
    manager->SetState(States::Win);
    EXPECT_EQ(graph.Top(), "Won");
}

TEST_F(StateTransitionManagerTest, ValuesOutsideTheFourChangeNothing) {
    manager->SetState(States::InGame);
    LogCapture log;
    for (int v : {-1, 4, 99}) {
        manager->SetStates(v);
        manager->SetState(static_cast<States>(v), 0.0f);
    }
    EXPECT_EQ(graph.Top(), "Playing");
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);
}

TEST_F(StateTransitionManagerTest, DelaysOfZeroOrLessRequestAtOnce) {
    for (float delay : {0.0f, -1.0f}) {
        SCOPED_TRACE(delay);
        manager->SetState(States::InGame);
        manager->SetState(States::Win, delay);
        EXPECT_EQ(graph.Top(), "Won");
        manager->SetState(States::Menu);
    }
    manager->SetState(graph.playing, 0.0f);
    EXPECT_EQ(graph.Top(), "Playing") << "the State form follows the same rule";
}

TEST_F(StateTransitionManagerTest, APositiveDelayWaitsInScaledGameTime) {
    manager->SetState(States::InGame);
    manager->SetState(States::Win, 0.5f);
    // 0.45 s and then 0.55 s in total bracket the 0.5 s delay.
    Play(0.45);
    EXPECT_EQ(graph.Top(), "Playing");
    Play(0.1);
    EXPECT_EQ(graph.Top(), "Won");

    // At half speed the same half second of game time takes a whole second of real time.
    manager->SetState(States::Menu);
    manager->SetState(States::InGame);
    Time::SetTimeScale(0.5f);
    manager->SetState(graph.won, 0.5f);
    // 0.9 s of real time is 0.45 s of game time; the next 0.15 s brings it to 0.525 s, past the
    // delay.
    Play(0.9);
    EXPECT_EQ(graph.Top(), "Playing");
    Play(0.15);
    EXPECT_EQ(graph.Top(), "Won");
}

TEST_F(StateTransitionManagerTest, SeveralPendingRequestsEachFireInTurn) {
    manager->SetState(States::InGame, 0.2f);
    manager->SetState(States::Win, 0.4f);
    // 0.3 s lies between the two delays and 0.45 s after both, so a second request that replaced
    // the first would be noticed.
    Play(0.3);
    EXPECT_EQ(graph.Top(), "Playing");
    Play(0.15);
    EXPECT_EQ(graph.Top(), "Won");
}

TEST_F(StateTransitionManagerTest, DisablingTheManagerDropsPendingRequests) {
    manager->SetState(States::InGame, 0.2f);
    manager->SetEnabled(false);
    Play(0.1);
    // Enabled again at 0.1 s, before the request was due at 0.2 s. A request that was merely
    // paused would still fire in the 0.5 s that follow.
    manager->SetEnabled(true);
    Play(0.5);
    EXPECT_EQ(graph.Top(), "Menu");
}

TEST_F(StateTransitionManagerTest, WithoutAMachineARequestIsLoggedAndDropped) {
    manager->stateMachineManager = nullptr;
    LogCapture log;
    manager->SetState(States::InGame);
    EXPECT_EQ(graph.Top(), "Menu");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no state machine"));
}

TEST(StateTransitionManagerInstance, MadeOnDemandWhenTheSceneHasNone) {
    Engine engine;
    StateTransitionManager* made = StateTransitionManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(StateTransitionManager::Instance(), made);
    LogCapture log;
    made->SetState(StateTransitionManager::States::Win);  // an empty one: logged, harmless
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no state machine"));
}

}  // namespace
}  // namespace em
