/*
 * Exercises a pool that hands out copies of a prototype object, takes them back switched off and
 * hands them out again before it makes new ones. The fixture builds a prototype and a parent
 * object in the engine's scene, and each test makes its own pool on top of them. Most checks
 * follow a copy through take, return and take again, reading the pool's counters and the hook
 * counts on the copy. Others cover refused returns, copies or sources destroyed behind the pool's
 * back, and the end of the pool itself. Tests that destroy objects through the game run a frame
 * before they look at the result.
 */
#include "platform/pool/object_pool.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_content.h"
#include "platform/particles/particle_system.h"
#include "platform/particles/particle_world.h"
#include "platform/platform_types.h"

namespace em {
namespace {

/// Counts its own hooks; registered so that copies of a prototype carry it.
class HookCounter : public Component {
  public:
    int wakes = 0;
    int enables = 0;
    int disables = 0;
    void OnWake() override { ++wakes; }
    void OnEnable() override { ++enables; }
    void OnDisable() override { ++disables; }
};

class ObjectPoolTest : public ::testing::Test {
  protected:
    // Types are registered before any component is added, because copying relies on the
    // registration.
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterComponent<HookCounter>("PoolTestHookCounter");
        // The prototype is an inactive object of the scene, with a child, as levels keep them.
        prototype = GameObject::Create("Gem");
        // Switched off before the counter is added, so the prototype's own hooks stay quiet.
        prototype->SetActive(false);
        prototype->AddComponent<HookCounter>();
        GameObject::Create("Sparkle", &prototype->GetTransform());
        // Scale and turn differ from the defaults, so a copy that lost the prototype's pose would
        // show it.
        prototype->GetTransform().SetLocalScale(glm::vec3(0.5f));
        prototype->GetTransform().SetEulerAngles({0, 45, 0});
        shelf = GameObject::Create("Shelf");
    }

    static HookCounter& Hooks(GameObject* object) { return *object->GetComponent<HookCounter>(); }

    // The scene owns the objects behind the two raw pointers below; the fixture never deletes
    // them.
    Engine engine;
    GameObject* prototype = nullptr;
    GameObject* shelf = nullptr;
};

TEST_F(ObjectPoolTest, AReturnedCopyIsTakenAgainInsteadOfANewOne) {
    ObjectPool pool(*prototype, &shelf->GetTransform());
    GameObject* first = pool.Take({1, 2, 3});
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, prototype);
    EXPECT_TRUE(first->ActiveInHierarchy());
    EXPECT_EQ(first->GetTransform().Parent(), &shelf->GetTransform());
    EXPECT_EQ(first->GetTransform().ChildCount(), 1u) << "the whole tree is copied";
    EXPECT_EQ(pool.CreatedCount(), 1);

    EXPECT_TRUE(pool.Return(first));
    EXPECT_FALSE(first->ActiveInHierarchy());
    EXPECT_EQ(pool.IdleCount(), 1);
    EXPECT_EQ(pool.TakenCount(), 0);

    GameObject* again = pool.Take({4, 5, 6});
    EXPECT_EQ(again, first);
    EXPECT_EQ(pool.CreatedCount(), 1);
    EXPECT_EQ(pool.TakenCount(), 1);
}

// Waking happens once in a copy's life, enabling on each take. The counts go: take, 1 wake and 1
// enable; return, 1 disable; take, still 1 wake but 2 enables. The second result is not kept
// because the only waiting copy is the one already held.
TEST_F(ObjectPoolTest, ACopyTakenAgainIsEnabledAgainButWakesOnce) {
    ObjectPool pool(*prototype);
    GameObject* copy = pool.Take({0, 0, 0});
    EXPECT_EQ(Hooks(copy).wakes, 1);
    EXPECT_EQ(Hooks(copy).enables, 1);
    pool.Return(copy);
    EXPECT_EQ(Hooks(copy).disables, 1);
    pool.Take({0, 0, 0});
    EXPECT_EQ(Hooks(copy).wakes, 1);
    EXPECT_EQ(Hooks(copy).enables, 2);
    EXPECT_TRUE(copy->ActiveSelf());
}

// Three out at once make three copies, and the next three takes use those same ones. Only the
// seventh take finds nothing waiting and raises the created count to 4.
TEST_F(ObjectPoolTest, PoolsGrowToTheMostCopiesOutAtOnceAndNeverShrink) {
    ObjectPool pool(*prototype);
    GameObject* out[3];
    for (auto& o : out)
        o = pool.Take({0, 0, 0});
    EXPECT_NE(out[0], out[1]);
    EXPECT_NE(out[1], out[2]);
    EXPECT_EQ(pool.CreatedCount(), 3);
    for (auto* o : out)
        pool.Return(o);
    EXPECT_EQ(pool.IdleCount(), 3);
    for (int i = 0; i < 3; ++i)
        pool.Take({0, 0, 0});
    EXPECT_EQ(pool.CreatedCount(), 3);
    pool.Take({0, 0, 0});
    EXPECT_EQ(pool.CreatedCount(), 4);
}

TEST_F(ObjectPoolTest, CopiesMadeAheadDoNotWakeBeforeTheirFirstTake) {
    ObjectPool pool(*prototype, &shelf->GetTransform(), 4);
    EXPECT_EQ(pool.CreatedCount(), 4);
    EXPECT_EQ(pool.IdleCount(), 4);
    GameObject* copy = pool.Take({0, 0, 0});
    EXPECT_EQ(pool.CreatedCount(), 4);
    EXPECT_EQ(Hooks(copy).wakes, 1);
    EXPECT_EQ(Hooks(copy).enables, 1);
    EXPECT_EQ(Hooks(copy).disables, 0) << "never woken, so never disabled either";
    // Prewarm sets how many should be waiting, not how many to add. With 3 waiting, asking for 2
    // makes none, and asking for 5 makes 2 more, so the created count goes from 4 to 6.
    pool.Prewarm(2);
    EXPECT_EQ(pool.CreatedCount(), 4) << "three are still waiting";
    pool.Prewarm(5);
    EXPECT_EQ(pool.CreatedCount(), 6);
}

TEST_F(ObjectPoolTest, TakePlacesTheCopyWithThePrototypesTurnAndScale) {
    ObjectPool pool(*prototype, &shelf->GetTransform());
    GameObject* elsewhere = GameObject::Create("Track");
    // The far parent shows that Take's position is in world space: read as local, the copy would
    // land at z = 100.
    elsewhere->GetTransform().SetPosition({0, 0, 100});

    GameObject* copy = pool.Take({1, 0, 0}, &elsewhere->GetTransform());
    EXPECT_EQ(copy->GetTransform().Parent(), &elsewhere->GetTransform());
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), glm::vec3(1, 0, 0)), 0.0f, 1e-5f);
    // Disturbed while out, put back right when taken again.
    copy->GetTransform().SetLocalScale(glm::vec3(3.0f));
    copy->GetTransform().SetEulerAngles({10, 0, 0});
    pool.Return(copy);
    EXPECT_EQ(copy->GetTransform().Parent()->Parent(), &shelf->GetTransform())
        << "waiting copies sit under the pool's holder, below its parent";

    GameObject* again = pool.Take({0, 5, 0});
    EXPECT_EQ(again, copy);
    // Without a parent argument the copy goes to the pool's own parent, not to the one it had last
    // time.
    EXPECT_EQ(again->GetTransform().Parent(), &shelf->GetTransform());
    EXPECT_NEAR(glm::distance(again->GetTransform().Position(), glm::vec3(0, 5, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(again->GetTransform().LocalScale(), glm::vec3(0.5f)), 0.0f, 1e-6f);
    // A quaternion and its negative are the same rotation, so the absolute dot product is compared
    // with 1.
    EXPECT_NEAR(
        glm::abs(glm::dot(again->GetTransform().Rotation(), prototype->GetTransform().Rotation())),
        1.0f, 1e-5f);

    pool.Return(again);
    const glm::quat turn = EulerToQuat({0, 0, 30});
    // A rotation passed to Take replaces the prototype's turn.
    GameObject* turned = pool.Take({0, 0, 0}, turn);
    EXPECT_NEAR(glm::abs(glm::dot(turned->GetTransform().Rotation(), turn)), 1.0f, 1e-5f);
}

TEST_F(ObjectPoolTest, ObjectsItDidNotHandOutAreRefused) {
    LogCapture log;
    ObjectPool pool(*prototype);
    GameObject* copy = pool.Take({0, 0, 0});
    GameObject* stranger = GameObject::Create("Stranger");
    EXPECT_FALSE(pool.Return(stranger));
    EXPECT_TRUE(stranger->ActiveSelf()) << "left as it was";
    EXPECT_TRUE(pool.Return(copy));
    EXPECT_FALSE(pool.Return(copy)) << "already back";
    EXPECT_FALSE(pool.Return(nullptr));
    EXPECT_EQ(pool.IdleCount(), 1);
    // Three returns are refused but only two warn: a null pointer is turned down silently.
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "did not make"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "twice"));
}

TEST_F(ObjectPoolTest, CopiesTheGameDestroyedAreReplacedByNewOnes) {
    ObjectPool pool(*prototype);
    GameObject* copy = pool.Take({0, 0, 0});
    pool.Return(copy);
    Destroy(copy);
    // The frame lets the destruction take effect before the pool is asked what it still holds.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(pool.IdleCount(), 0);
    GameObject* fresh = pool.Take({0, 0, 0});
    ASSERT_NE(fresh, nullptr);
    // The count covers copies ever made, so the destroyed one still counts beside its replacement.
    EXPECT_EQ(pool.CreatedCount(), 2);
    EXPECT_EQ(Hooks(fresh).wakes, 1);
}

TEST_F(ObjectPoolTest, APoolOfATemplateWhoseSourceIsGoneSaysSo) {
    LogCapture log;
    ObjectPool pool(TemplateRef(prototype, "templates/gem.json"));
    GameObject* copy = pool.Take({0, 0, 0});
    // Only the source goes; the copy already out lives on, can be returned and is served once
    // more. The take after that has neither a waiting copy nor a source to copy, so it gives null.
    engine.ActiveScene().DestroyImmediate(*prototype);
    pool.Return(copy);
    EXPECT_EQ(pool.Take({0, 0, 0}), copy) << "waiting copies still serve";
    EXPECT_EQ(pool.Take({0, 0, 0}), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "templates/gem.json"));
}

TEST_F(ObjectPoolTest, DestroyingThePoolDestroysOnlyTheWaitingCopies) {
    GameObject* out = nullptr;
    // A Ref turns false once its object is gone, so it can be tested after the pool has ended.
    Ref<GameObject> waiting;
    {
        // Two copies are made ahead and both taken, then one is returned: at the closing brace one
        // is out and one is waiting.
        ObjectPool pool(*prototype, nullptr, 2);
        out = pool.Take({0, 0, 0});
        waiting = pool.Take({0, 0, 0});
        pool.Return(waiting.Get());
    }
    engine.RunFrame(1.0 / 60.0);
    EXPECT_FALSE(waiting);
    EXPECT_TRUE(Ref<GameObject>(out)) << "copies out belong to the game";
}

TEST_F(ObjectPoolTest, APooledEffectPlaysAgainEachTimeItIsTaken) {
    RegisterParticleTypes();
    ParticleWorld world;
    GameObject* effect = GameObject::Create("Hit");
    effect->SetActive(false);
    auto* system = effect->AddComponent<ParticleSystem>();
    system->looping = false;
    system->duration = 0.1f;
    system->emission.rateOverTime = 0.0f;
    // With the rate at zero, the 12 particles of the burst at time 0 are the only ones, which
    // makes the count exact.
    system->emission.bursts = {{0.0f, 12}};
    system->startLifetime = FloatRange::Constant(0.2f);
    ObjectPool pool(*effect);

    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        GameObject* copy = pool.Take({0, 0, 0});
        auto* s = copy->GetComponent<ParticleSystem>();
        EXPECT_TRUE(s->IsPlaying());
        world.Update(0.05f);
        EXPECT_EQ(s->ParticleCount(), 12);
        // Together with the first step this makes 0.3 s, past both the 0.1 s duration and the 0.2
        // s lifetime, so nothing is left alive when the copy goes back.
        for (int i = 0; i < 5; ++i)
            world.Update(0.05f);
        EXPECT_FALSE(s->IsAlive());
        pool.Return(copy);
    }
    EXPECT_EQ(pool.CreatedCount(), 1);
}

}  // namespace
}  // namespace em
