// The flow components as designers wire them: states, machines and the money asset from
// content, and the operations callback lists reach by name.

#include <gtest/gtest.h>

#include <filesystem>

#include "economy/economy_types.h"
#include "flow/flow_types.h"
#include "flow/game_controller.h"
#include "flow/state_transition_manager.h"
#include "foundations/foundations_types.h"
#include "platform/content/content.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"

namespace em {
namespace {

// A missing component, a runner that does not exist yet and a runner without a current state all
// read as "none". The object itself must be in the scene.
std::string Current(Scene& scene, const char* object) {
    auto* m = scene.Find(object)->GetComponent<StateMachineManager>();
    return m && m->Runner() && m->Runner()->CurrentState()
               ? std::string(m->Runner()->CurrentState()->Name())
               : "none";
}

// Looks the operation up by type and name, as a content callback does, so an unregistered
// operation fails here even if the C++ method exists. The argument may be null, as for Win. A
// failed ASSERT leaves only this helper, and the test goes on.
void Call(Object& target, const char* type, const char* operation, const CallArg* arg) {
    const TypeInfo* info = TypeRegistry::Instance().Find(type);
    ASSERT_NE(info, nullptr) << type;
    const OperationInfo* op = info->FindOperation(operation);
    ASSERT_NE(op, nullptr) << type << "." << operation;
    op->invoke(target, arg);
}

TEST(FlowContent, AWiredLevelRunsItsPhasesOutcomesAndMoney) {
    RegisterPlatformTypes();
    RegisterFoundationsTypes();
    RegisterFlowTypes();
    RegisterEconomyTypes();
    LoadResult content =
        ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "tests/data/flow/wired");
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    Engine engine;
    SceneManager scenes(*content.database);
    ASSERT_TRUE(scenes.LoadSceneNow("WiredLevel"));
    // The state machine managers need one frame before their runners exist; until then Current
    // would read "none".
    engine.RunFrame(1.0 / 60.0);
    Scene& scene = engine.ActiveScene();

    GameController* game = GameController::Instance();
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game, scene.Find("Game")->GetComponent<GameController>());
    EXPECT_EQ(StateTransitionManager::Instance(),
              scene.Find("Transitions")->GetComponent<StateTransitionManager>())
        << "the scene's manager is found, not a made-up one";

    // The state travels as a plain int: 1 takes GameStates to FlowPlaying, the state the level has
    // to be in before Win is called at the end.
    CallArg inGame;
    inGame.kind = ArgKind::Int;
    inGame.i = 1;
    Call(*StateTransitionManager::Instance(), "StateTransitionManager", "SetStates", &inGame);
    EXPECT_EQ(Current(scene, "GameStates"), "FlowPlaying");

    CallArg on;
    on.kind = ArgKind::Bool;
    on.b = true;
    Call(*game, "GameController", "SetMining", &on);
    EXPECT_EQ(Current(scene, "Phases"), "FlowMine");
    game->SetMining(false);
    game->StartEOl();
    EXPECT_EQ(Current(scene, "Phases"), "FlowEnd");

    CallArg gems;
    gems.kind = ArgKind::Int;
    gems.i = 30;
    Call(*game, "GameController", "AddMoney", &gems);
    // The one call of 30 has to move both the amount and the separate float meant for display.
    const auto* money = AssetRegistry::Find<MoneyData>("FlowMoney");
    EXPECT_EQ(money->Value(), 30);
    EXPECT_FLOAT_EQ(money->VisualValue(), 30.0f);

    Call(*game, "GameController", "Win", nullptr);
    EXPECT_EQ(Current(scene, "GameStates"), "FlowWon");
}

}  // namespace
}  // namespace em
