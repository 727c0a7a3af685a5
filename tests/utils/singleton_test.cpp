/*
 * Follows one on-demand singleton through its life: found in the scene, gone after destruction,
 * then created by the next request and reused.
 */
#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "utils/singleton.h"

namespace em {
namespace {

struct Manager : Singleton<Manager> {};

TEST(Singleton, FindsCachesMakesAndForgetsTheDead) {
    Engine engine;
    GameObject* placed = GameObject::Create("Placed");
    Manager* m = placed->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), m) << "the one in the scene";
    Destroy(placed);
    engine.RunFrame(1.0 / 60.0);
    // Asked through HasInstance because Instance would make a new one and hide the absence.
    EXPECT_FALSE(Manager::HasInstance()) << "a destroyed instance is absent";
    Manager* made = Manager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetGameObject().Name().find("Manager"), std::string::npos)
        << "made on demand on an object named after the type";
    EXPECT_EQ(Manager::Instance(), made) << "cached";
}

}  // namespace
}  // namespace em
