/*
 * Checks the component form of the object pool, mostly as a loaded scene sets it up, with its
 * prototype, preload and capacity coming from content. The fixture loads a test database, opens
 * its scene and finds a component there whose references lead to two pools. One pool refuses takes
 * beyond its capacity and the other grows, and each warns once. A last test builds the component
 * in code, without a prototype.
 */
#include "platform/pool/pool_component.h"

#include <gtest/gtest.h>

#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// Reaches pools placed in content, one by path, one found by type and name.
class PoolSpender : public Component {
  public:
    Ref<ObjectPoolComponent> strict;
    SceneRef<ObjectPoolComponent> loose;
    CallbackList<> onSpend;
    // These names tie the members to the content, which fills in both pool references and the
    // callback.
    static void Reflect(TypeBuilder<PoolSpender>& t) {
        t.Field("strict", &PoolSpender::strict)
            .Field("loose", &PoolSpender::loose)
            .Field("onSpend", &PoolSpender::onSpend);
    }
};

class PoolComponentTest : public ::testing::Test {
  protected:
    // The order matters: types are registered before the content that uses them is loaded, and the
    // scene manager needs the database. A failed assertion here keeps the test body from running,
    // so tests can use the spender directly.
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterComponent<PoolSpender>("PoolSpender");
        LoadResult result =
            ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "tests/data/pool");
        ASSERT_TRUE(result.Ok()) << result.FormatErrors();
        db = std::move(result.database);
        scenes = std::make_unique<SceneManager>(*db);
        ASSERT_TRUE(scenes->LoadSceneNow("Pools"));
        spender = engine.ActiveScene().Find("Spender")->GetComponent<PoolSpender>();
    }

    Engine engine;
    // Declared before the scene manager, which refers to it, so that it is destroyed after it.
    std::unique_ptr<ContentDatabase> db;
    std::unique_ptr<SceneManager> scenes;
    PoolSpender* spender = nullptr;
};

// Of six takes, three use the preloaded copies, the fourth makes a new one and the last two get
// null, with a single warning for both.
TEST_F(PoolComponentTest, PreloadsAndRefusesBeyondCapacityWithOneLine) {
    ObjectPoolComponent* pool = spender->strict.Get();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool->CreatedCount(), 3) << "preloaded when it woke";
    EXPECT_EQ(pool->IdleCount(), 3);

    LogCapture log;
    std::vector<GameObject*> out;
    for (int i = 0; i < 6; ++i)
        out.push_back(pool->Take({1.0f, 0.0f, 0.0f}));
    EXPECT_NE(out[3], nullptr) << "a fourth copy is made: within capacity";
    EXPECT_EQ(out[4], nullptr) << "refused beyond capacity 4";
    EXPECT_EQ(out[5], nullptr);
    EXPECT_EQ(pool->CreatedCount(), 4);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "one line, the first time";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "capacity 4"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused"));

    // A copy given back (or destroyed by the game) frees a place.
    EXPECT_TRUE(pool->Return(out[0]));
    Destroy(out[1]);
    engine.RunFrame(kFrame);
    // Four were out; one return and one destruction leave two. The first take reuses the returned
    // copy, the second makes a new one, and the third meets the capacity of 4 again.
    EXPECT_NE(pool->Take({0, 0, 0}), nullptr);
    EXPECT_NE(pool->Take({0, 0, 0}), nullptr);
    EXPECT_EQ(pool->Take({0, 0, 0}), nullptr);
    EXPECT_TRUE(pool->Return(out[2]));
    EXPECT_FALSE(pool->Return(out[2])) << "handed back twice";
    EXPECT_EQ(pool->TakenCount(), 3);
}

TEST_F(PoolComponentTest, GrowsBeyondCapacityWhenToldAndIsReachedFromContent) {
    ObjectPoolComponent* loose = spender->loose.Get();
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->GetGameObject().Name(), "Loose") << "found by type and name";
    LogCapture log;
    GameObject* a = loose->Take({0, 0, 0});
    GameObject* b = loose->Take({0, 0, 0});
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr) << "grows";
    EXPECT_EQ(loose->TakenCount(), 2);
    // Both takes succeed, and growing is reported only once.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "grows"));

    // The callback "Spawn" takes one at the pool's own place.
    ObjectPoolComponent* strict = spender->strict.Get();
    spender->onSpend.Invoke();
    // Content binds the callback to the strict pool, so one of its three preloaded copies goes out
    // and two stay.
    EXPECT_EQ(strict->TakenCount(), 1);
    EXPECT_EQ(strict->IdleCount(), 2);
}

TEST(PoolComponentCode, WithoutAPrototypeTakeGivesNothingAndSaysSo) {
    RegisterPlatformTypes();
    Engine engine;
    GameObject* o = GameObject::Create("P");
    ObjectPoolComponent* pool = o->AddComponent<ObjectPoolComponent>();
    LogCapture log;
    EXPECT_EQ(pool->Take({0, 0, 0}), nullptr) << "no prototype: nothing to copy";
    // At least one warning is asked for, leaving the exact number of lines open.
    EXPECT_GE(log.Count(LogLevel::Warning), 1u);
}

}  // namespace
}  // namespace em
