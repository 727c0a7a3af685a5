/*
 * Drives GameController against the real state machines of FlowGraph. Phase requests move the
 * phase machine, Win and Lose pass through StateTransitionManager to the top-level machine, and
 * AddMoney changes the money asset; results are read back as state names, notifications and logged
 * errors. The fixture wires every reference by hand, and the last test takes two of them away
 * again.
 */
#include "flow/game_controller.h"

#include <gtest/gtest.h>

#include "flow/state_transition_manager.h"
#include "flow_test_graph.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"

namespace em {
namespace {

class GameControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        money = test::MakeAsset<MoneyData>(test::UniqueKey("Money"));
        money->OnAssetEnable();
        // Has to come before the wiring: topManager is null until Start assigns it, and Start also
        // runs the frame that creates the runners.
        graph.Start(engine);
        auto* transitions =
            GameObject::Create("Transitions")->AddComponent<StateTransitionManager>();
        transitions->stateMachineManager = graph.topManager;
        transitions->statesBank = {graph.menu, graph.playing, graph.won, graph.lost};
        controller = GameObject::Create("Game")->AddComponent<GameController>();
        controller->_ingame = graph.ingame;
        controller->_mining = graph.mining;
        controller->_eol = graph.eol;
        controller->_m = graph.phases.get();
        controller->_moneyData = money.get();
    }

    // Members are destroyed in reverse order, so the engine goes before the graph and the money
    // asset that its components point to.
    std::unique_ptr<MoneyData> money;
    flowtest::FlowGraph graph;
    Engine engine;
    GameController* controller = nullptr;
};

TEST_F(GameControllerTest, PhaseRequestsWalkOneLevel) {
    EXPECT_EQ(graph.Phase(), "InGame");
    controller->SetMining(true);
    EXPECT_EQ(graph.Phase(), "Mining");
    controller->SetMining(false);
    EXPECT_EQ(graph.Phase(), "InGame");
    controller->StartEOl();
    EXPECT_EQ(graph.Phase(), "EndOfLevel");
}

TEST_F(GameControllerTest, OutcomesGoToTheTopLevelStates) {
    StateTransitionManager::Instance()->SetState(StateTransitionManager::States::InGame);
    controller->Win();
    EXPECT_EQ(graph.Top(), "Won");
    // Won links only to Menu, and Lost is reached only from Playing, so the second outcome needs
    // the way back through both.
    StateTransitionManager::Instance()->SetState(StateTransitionManager::States::Menu);
    StateTransitionManager::Instance()->SetState(StateTransitionManager::States::InGame);
    controller->Lose();
    EXPECT_EQ(graph.Top(), "Lost");
}

TEST_F(GameControllerTest, AddMoneyRaisesTheDisplayBeforeTheAmountAndStoresNothing) {
    std::vector<std::string> journal;
    // Reading Value() inside the listener shows the order: "visual 25 (value 40)" means the
    // display already has 40 - 15 while the amount is still the old one.
    money->onVisualValueChanged.AddListener([&](float v) {
        journal.push_back("visual " + std::to_string(static_cast<int>(v)) + " (value " +
                          std::to_string(money->Value()) + ")");
    });
    test::Seen<int> values;
    money->OnValueChange().Subscribe(values.Handler());

    controller->AddMoney(40);
    controller->AddMoney(-15);
    EXPECT_EQ(journal, (std::vector<std::string>{"visual 40 (value 0)", "visual 25 (value 40)"}));
    EXPECT_EQ(values.values, (std::vector<int>{40, 25}));
    EXPECT_FALSE(Prefs::HasKey("MoneyData_Value"));

    // A reward of nothing still refreshes the counter, but the bank sees no change.
    controller->AddMoney(0);
    EXPECT_EQ(journal.size(), 3u);
    EXPECT_EQ(values.values.size(), 2u);
    money->OnValueChange().Unsubscribe(values.Handler());
}

TEST_F(GameControllerTest, InstanceIsTheLastToWakeAndReadsAsNoneOnceDestroyed) {
    EXPECT_EQ(GameController::Instance(), controller);
    auto* later = GameObject::Create("Game2")->AddComponent<GameController>();
    EXPECT_EQ(GameController::Instance(), later);
    // The first controller is still alive at this point, yet Instance does not fall back to it.
    Destroy(&later->GetGameObject());
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(GameController::Instance(), nullptr) << "a dead controller is never handed out";
}

TEST_F(GameControllerTest, MissingWiringIsLoggedAndDoesNothing) {
    controller->_m = nullptr;
    controller->_moneyData = nullptr;
    LogCapture log;
    controller->SetMining(true);
    controller->StartEOl();
    controller->AddMoney(5);
    EXPECT_EQ(graph.Phase(), "InGame");
    EXPECT_EQ(log.Count(LogLevel::Error), 3u);
}

}  // namespace
}  // namespace em
