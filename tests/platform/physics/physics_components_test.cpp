#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// Writes "<kind> <other object>@<physics step>" for every notification its object hears.
struct Listener : Component {
    std::vector<std::string>* log;
    explicit Listener(std::vector<std::string>* l) : log(l) {}
    void Note(const char* kind, Collider& other) {
        log->push_back(std::string(Name()) + " " + kind + " " + std::string(other.Name()) + "@" +
                       std::to_string(Time::State().physicsStepCount));
    }
    void OnTriggerEnter(Collider& o) override { Note("enter", o); }
    void OnTriggerExit(Collider& o) override { Note("exit", o); }
    void OnCollisionEnter(const Collision& c) override { Note("hit", *c.collider); }
};

// A runner moved by code along +Z (as a path follower would) through a gate trigger: both sides
// hear the enter and the exit, in the step in which the moved transform is seen by physics.
TEST(PhysicsComponents, TriggerSeesObjectsMovedByCode) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* gate = GameObject::Create("gate");
    gate->GetTransform().SetPosition({0, 0, 5});
    auto* box = gate->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {4, 2, 0.5f};
    box->RefreshShape();  // fields changed from code after the collider enabled
    gate->AddComponent<Listener>(&log);

    GameObject* runner = GameObject::Create("runner");
    runner->AddComponent<SphereCollider>()->radius = 0.5f;
    runner->GetComponent<SphereCollider>()->RefreshShape();
    runner->AddComponent<Rigidbody>()->SetKinematic(true);
    runner->AddComponent<Listener>(&log);

    struct Mover : Component {
        void OnPhysicsStep() override {
            GetTransform().Translate({0, 0, 10.0f * Time::DeltaTime()});
        }
    };
    runner->AddComponent<Mover>();
    // 10 units/s, 0.2 units per step, moved by the step's hook before that step simulates. The
    // sphere (r 0.5) touches the slab z in [4.75, 5.25] once its centre passes 4.25: z = 4.4 in
    // step 22.
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(kFrame);
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0], "gate enter runner@22");
    EXPECT_EQ(log[1], "runner enter gate@22");
    // It leaves once its centre passes 5.75: z = 5.8 in step 29.
    EXPECT_EQ(log[2], "gate exit runner@29");
    EXPECT_EQ(log[3], "runner exit gate@29");
}

TEST(PhysicsComponents, DynamicBodyFallsOntoGroundAndRaysFindIt) {
    std::vector<std::string> log;
    Engine engine;
    GameObject* ground = GameObject::Create("ground");
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = {20, 1, 20};
    box->RefreshShape();

    GameObject* coin = GameObject::Create("coin");
    coin->GetTransform().SetPosition({0, 3, 0});
    coin->AddComponent<SphereCollider>()->radius = 0.25f;
    coin->GetComponent<SphereCollider>()->RefreshShape();
    Rigidbody* rb = coin->AddComponent<Rigidbody>();
    coin->AddComponent<Listener>(&log);
    rb->AddForce({1, 0, 0}, ForceMode::VelocityChange);
    for (int i = 0; i < 180; ++i)
        engine.RunFrame(kFrame);

    EXPECT_NEAR(coin->GetTransform().Position().y, 0.25f, 0.03f) << "rests on the ground";
    EXPECT_GT(coin->GetTransform().Position().x, 0.5f) << "the impulse moved it sideways";
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0].substr(0, 16), "coin hit ground@");

    Physics::Hit hit;
    ASSERT_TRUE(Physics::Raycast(coin->GetTransform().Position() + glm::vec3(0, 5, 0), {0, -1, 0},
                                 hit, 10.0f));
    EXPECT_EQ(&hit.collider->GetGameObject(), coin);
    coin->SetActive(false);
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(&hit.collider->GetGameObject(), ground) << "a disabled collider is not hit";
}

}  // namespace
}  // namespace em
