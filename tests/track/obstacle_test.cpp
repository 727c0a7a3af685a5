/*
 * Checks how obstacles, collectibles and obstacle areas behave in the small track world. Make
 * places a trigger with the component under test, and a test then moves the tagged body into it,
 * by hand or through Touch, and reads units, listener counts and trace lines. Obstacle areas need
 * no contact: they are judged by where their child stands once they become active.
 */
#include "track/obstacle.h"

#include <gtest/gtest.h>

#include <set>

#include "track/track_fixture.h"

namespace em {
namespace {

class ObstacleTest : public test::TrackWorld {
  protected:
    // The object is active from the start, so the box is resized after it was added and
    // RefreshShape has to apply the new size. The component under test comes last and finds its
    // trigger ready.
    template <class T>
    T* Make(const char* name, float z) {
        GameObject* o = GameObject::Create(name);
        o->GetTransform().SetPosition({0, 0, z});
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {2, 2, 1};
        box->RefreshShape();
        return o->AddComponent<T>();
    }
    // One frame inside and one far away, so every call counts as a separate entry.
    void Touch(float z) {
        body->GetTransform().SetPosition({0, 0, z});
        Frames(1);
        body->GetTransform().SetPosition({0, 0, -50});
        Frames(1);
    }
};

TEST_F(ObstacleTest, AHitCostsUnitsOnceThenTheObstacleIsGone) {
    Obstacle* o = Make<Obstacle>("Rock", 10);
    // The Ref turns false once the obstacle is destroyed, which the plain pointer could not show.
    const Ref<Obstacle> rock = o;
    int hits = 0;
    o->onHit.AddListener([&] {
        ++hits;
        EXPECT_EQ(units->Value(), 10) << "onHit comes before the units change";
    });
    units->SetValue(10);
    GameObject* second = GameObject::Create("Body2");
    second->SetTag("Player");
    // Already inside the obstacle, but no frame runs until the body joins it, so both entries fall
    // in one step.
    second->GetTransform().SetPosition({0.5f, 0, 10});
    second->AddComponent<SphereCollider>()->radius = 0.4f;
    second->GetComponent<SphereCollider>()->RefreshShape();
    second->AddComponent<Rigidbody>()->SetKinematic(true);
    Events();
    body->GetTransform().SetPosition({0, 0, 10});  // two player colliders in one step
    Frames(1);
    EXPECT_EQ(hits, 1);
    // One hit costs 2 units; had both colliders counted, 6 would be left.
    EXPECT_EQ(units->Value(), 8);
    EXPECT_EQ(Events({"obstacle_hit"}).size(), 1u);
    EXPECT_FALSE(rock) << "destroyed at the end of the frame";
}

// A hit costs 2, so 1 unit would drop to -1: the level is lost and the stored value stops at 0.
TEST_F(ObstacleTest, AHitBelowZeroUnitsLosesAndLeavesZero) {
    Make<Obstacle>("Rock", 10);
    units->SetValue(1);
    Events();
    Touch(10);
    EXPECT_EQ(units->Value(), 0);
    EXPECT_FALSE(Events({"log"}).empty()) << "the loss was asked for (no state machine here)";
}

TEST_F(ObstacleTest, StrangersAreIgnoredByObstaclesAndCollectibles) {
    Obstacle* o = Make<Obstacle>("Rock", 10);
    DataCollectible* c = Make<DataCollectible>("Data", 20);
    int triggered = 0;
    c->onTriggered.AddListener([&] { ++triggered; });
    units->SetValue(10);
    GameObject* stranger = GameObject::Create("Ball");
    stranger->AddComponent<SphereCollider>()->radius = 0.4f;
    stranger->AddComponent<Rigidbody>()->SetKinematic(true);
    // The untagged ball visits the obstacle at 10 and then the collectible at 20.
    for (float z : {10.0f, 20.0f}) {
        stranger->GetTransform().SetPosition({0, 0, z});
        Frames(2);
    }
    EXPECT_TRUE(o->isObstacleActive);
    EXPECT_EQ(units->Value(), 10);
    EXPECT_EQ(triggered, 0);
}

// Unlike an obstacle, a collectible survives being touched, so two separate entries trigger it
// twice.
TEST_F(ObstacleTest, ACollectibleFlashesAndFiresOnEveryEntry) {
    DataCollectible* c = Make<DataCollectible>("Data", 20);
    c->hitColor = {0, 1, 1, 1};
    int triggered = 0;
    c->onTriggered.AddListener([&] { ++triggered; });
    Events();
    Touch(20);
    Touch(20);
    EXPECT_EQ(triggered, 2);
    EXPECT_EQ(Events({"collectible"}).size(), 2u);
}

TEST_F(ObstacleTest, AnObstacleAreaPutsItsObstacleOnASide) {
    std::set<float> xs;
    for (int i = 0; i < 40; ++i) {
        GameObject* area = GameObject::Create("Area");
        area->SetActive(false);
        GameObject* rock = GameObject::Create("Rock", &area->GetTransform());
        rock->GetTransform().SetLocalPosition({0, 1, 2});
        auto* a = area->AddComponent<ObstacleArea>();
        a->obstacleTransform = &rock->GetTransform();
        // Area 0 is fixed to the left, area 1 to the right, and the other 38 choose for
        // themselves.
        a->isRandomSide = i >= 2;
        a->myObstacleSide = i == 0 ? Gate::gateSide::LEFT : Gate::gateSide::RIGHT;
        // Activation places the rock: x becomes -2.25 or 2.25, while its authored y of 1 and z of
        // 2 stay.
        area->SetActive(true);
        const glm::vec3 p = rock->GetTransform().LocalPosition();
        if (i == 0) {
            EXPECT_EQ(p, glm::vec3(-2.25f, 1, 2));
        } else if (i == 1) {
            EXPECT_EQ(p, glm::vec3(2.25f, 1, 2));
        }
        xs.insert(p.x);
    }
    EXPECT_EQ(xs, (std::set<float>{-2.25f, 2.25f}));
}

}  // namespace
}  // namespace em
