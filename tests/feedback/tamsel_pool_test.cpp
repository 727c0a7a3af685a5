/*
 * Checks pooling at two levels: the plain Pool template with a caller-supplied factory, and
 * TamselPool, which maps a template to the PoolManager that serves it. A spawn takes a free copy
 * first, makes a new one if the capacity allows, and otherwise returns null. Copies hear OnSpawned
 * and OnReleased as they go out and come back. Particle copies return by themselves once their
 * system stops, so those tests spawn, run frames and then look at the manager's counts.
 */
#include "feedback/tamsel_pool.h"

#include <gtest/gtest.h>

#include "feedback/feedback_types.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"

namespace em {
namespace {

/// A poolable that writes down what it hears.
class Counted : public Object, public IPoolable {
  public:
    std::vector<std::string>* journal = nullptr;
    int id = 0;
    void OnSpawned() override { journal->push_back("spawn " + std::to_string(id)); }
    void OnReleased() override { journal->push_back("release " + std::to_string(id)); }
};

// Each case drains the pool with six attempts, then releases one copy and takes it again. The
// preload never exceeds six, so no free copy is left after the attempts.
TEST(Pool, PreloadCapacityTakeAndReleaseOrder) {
    struct Case {
        int preload, capacity;
        int made;       // copies made up front
        int spawnable;  // spawns that succeed in a row
    };
    // Capacity 0 means no limit. A preload above the capacity is cut down to it, so 5 with
    // capacity 3 makes 3. With preload 1 and capacity 2, the first spawn takes the free copy, the
    // second makes one and the rest fail.
    const Case cases[] = {
        {0, 0, 0, 6},
        {2, 0, 2, 6},
        {5, 3, 3, 3},
        {1, 2, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "preload " << c.preload << " capacity " << c.capacity);
        // The copies belong to this vector and the pool gets raw pointers. Growing the vector
        // moves the unique_ptrs but not the objects, so those pointers stay valid, and the vector
        // outlives the pool because it is declared first.
        std::vector<std::unique_ptr<Counted>> owned;
        std::vector<std::string> journal;
        Pool<Counted> pool(
            [&](Pool<Counted>& p) {
                owned.push_back(std::make_unique<Counted>());
                owned.back()->journal = &journal;
                owned.back()->id = p.TotalCount();
                return owned.back().get();
            },
            c.preload, c.capacity);
        EXPECT_EQ(pool.ReleasedCount(), c.made);
        EXPECT_EQ(static_cast<int>(journal.size()), c.made) << "each preloaded copy is released";
        std::vector<Counted*> out;
        for (int i = 0; i < 6; ++i)
            if (Counted* x = pool.Spawn()) out.push_back(x);
        EXPECT_EQ(static_cast<int>(out.size()), c.spawnable);
        EXPECT_EQ(pool.SpawnedCount(), c.spawnable);
        // Free copies are used up before new ones are made, so the total is the larger number and
        // not the sum: preload 2 and six spawns give 6, not 8.
        EXPECT_EQ(pool.TotalCount(), std::max(c.made, c.spawnable));

        ASSERT_TRUE(pool.Release(out[0]));
        EXPECT_FALSE(pool.Release(out[0])) << "a free copy is not released twice";
        EXPECT_EQ(pool.ReleasedCount(), 1);
        EXPECT_EQ(journal.back(), "release " + std::to_string(out[0]->id));
        EXPECT_EQ(pool.Spawn(), out[0]) << "a free copy comes before a new one";
        // All copies are out again at this point, so a further spawn succeeds only where there is
        // no limit.
        EXPECT_EQ(pool.Spawn() != nullptr, c.capacity == 0);
    }
}

class TamselPoolTest : public ::testing::Test {
  protected:
    // The spark emits for 0.1 s at 20 per second, about two particles that live 0.1 s each. It
    // doesn't loop, so it stops by itself, which is what lets PoolableParticle bring it back.
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        TamselPool::Init();
        GameObject* proto = storage.CreateObject("Spark");
        auto* ps = proto->AddComponent<ParticleSystem>();
        ps->looping = false;
        ps->duration = 0.1f;
        ps->startLifetime = FloatRange::Constant(0.1f);
        ps->emission.rateOverTime = 20;
        proto->AddComponent<PoolableParticle>();
        spark = TemplateRef(proto, "templates/spark.json");
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(1.0 / 60.0);
    }

    Engine engine;
    Scene storage{"Templates", true};
    TemplateRef spark;
};

TEST_F(TamselPoolTest, MakesAManagerOnTheFlyNamesCopiesAndTakesThemBackWhenTheyStop) {
    GameObject* spawner = GameObject::Create("Spawner");
    spawner->GetTransform().SetPosition({0, 1, 0});
    auto* ps = spawner->AddComponent<ParticleSpawner>();
    ps->particlePrefab = spark;
    // Without an argument the copy appears at the spawner's own position; with one it appears at
    // the given point. No manager was set up for the template, so the first call has to create it.
    ps->Spawn();
    ps->Spawn({5, 0, 0});
    PoolManager* manager = TamselPool::ManagerOf(spark);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetGameObject().Name(), "Spark Pool");
    ASSERT_EQ(spawner->GetTransform().ChildCount(), 2u);
    GameObject* first = &spawner->GetTransform().Child(0)->GetGameObject();
    GameObject* second = &spawner->GetTransform().Child(1)->GetGameObject();
    EXPECT_EQ(first->Name(), "Spark_0");
    EXPECT_EQ(second->Name(), "Spark_1");
    EXPECT_EQ(first->GetTransform().Position(), glm::vec3(0, 1, 0));
    EXPECT_EQ(second->GetTransform().Position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(manager->GetPool()->SpawnedCount(), 2);

    // Half a second is well past the 0.2 s the spark needs.
    Frames(30);  // 0.1 s of emission, 0.1 s for the last particle to die
    EXPECT_EQ(manager->GetPool()->ReleasedCount(), 2) << "each copy came back when it stopped";
    EXPECT_FALSE(first->ActiveSelf());
    ps->Spawn();
    EXPECT_EQ(manager->GetPool()->TotalCount(), 2) << "reused, not made";

    TamselPool::Release(GameObject::Create("Stranger"));  // not from the registry: ignored
    Destroy(&manager->GetGameObject());
    Frames(1);
    EXPECT_EQ(TamselPool::ManagerOf(spark), nullptr) << "a destroyed manager unregisters";
    EXPECT_NE(TamselPool::Spawn(spark), nullptr) << "and the next Spawn makes a new one";
}

TEST_F(TamselPoolTest, ACappedManagerRefusesWithAMessageAndASecondRegistrationIsIgnored) {
    LogCapture log;
    GameObject* holder = GameObject::Create("Holder");
    // The manager preloads when it wakes, so its template and limits are set while the holder is
    // inactive.
    holder->SetActive(false);
    auto* manager = holder->AddComponent<PoolManager>();
    manager->Prefab = spark;
    manager->capacity = 1;
    manager->preload = 4;
    holder->SetActive(true);
    EXPECT_EQ(manager->GetPool()->ReleasedCount(), 1) << "preload lowered to the capacity";
    auto* other = GameObject::Create("Other")->AddComponent<PoolManager>();
    // The template already has a manager, and the first one registered stays in charge.
    TamselPool::RegisterPool(spark, other);
    EXPECT_EQ(TamselPool::ManagerOf(spark), manager);

    EXPECT_NE(TamselPool::Spawn(spark), nullptr);
    // The single copy allowed is still out, so this call gets null and an error that names the
    // template.
    EXPECT_EQ(TamselPool::Spawn(spark), nullptr);
    EXPECT_TRUE(
        log.Contains(LogLevel::Error, "Not enough capacity in pool to instantiate : Spark"));
}

}  // namespace
}  // namespace em
