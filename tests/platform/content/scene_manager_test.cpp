/*
 * Checks how a SceneManager built on the "good" fixture turns stored scenes into live objects in
 * the engine's active scene. A test loads a scene at once with LoadSceneNow, or asks for one and
 * lets RunFrame or ApplyPendingLoad carry it out, then reads the result through Active() and the
 * shared call log. Exact log comparisons depend on that log being emptied before the part under
 * test.
 */
#include "platform/content/scene_manager.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::CallLog;
using test::Probe;

// good/project.json: 0 = scenes/first.json ("First": Hud, Player, Area), 1 = "Second" (Other).
class SceneManagerTest : public test::FreshRegistriesTest {
  protected:
    void SetUp() override {
        db = test::LoadFixture("good");
        // A fatal failure here keeps the test body from running, so no test dereferences a null
        // database.
        ASSERT_TRUE(db);
        scenes = std::make_unique<SceneManager>(*db);
        CallLog().clear();
    }
    Scene& Active() { return engine.ActiveScene(); }

    // Members are destroyed in reverse order: the manager goes before the database it was built
    // from, and the engine goes last.
    Engine engine;
    std::unique_ptr<ContentDatabase> db;
    std::unique_ptr<SceneManager> scenes;
};

TEST_F(SceneManagerTest, LoadCopiesTheScenesObjectsAndWakesThem) {
    EXPECT_EQ(&SceneManager::Current(), scenes.get());
    // With no scene loaded the index is -1.
    EXPECT_EQ(scenes->ActiveSceneIndex(), -1);
    ASSERT_TRUE(scenes->LoadSceneNow(0));
    EXPECT_EQ(Active().Name(), "First");
    EXPECT_EQ(scenes->ActiveSceneIndex(), 0);
    ASSERT_EQ(Active().Roots().size(), 3u);
    EXPECT_EQ(Active().Roots()[0]->Name(), "Hud");

    // References between top-level objects land in the new scene, not in the prototypes.
    const auto& player = *Active().Find("Player")->GetComponent<Probe>();
    GameObject* hudFlash = Active().Find("Hud/Flash");
    EXPECT_EQ(player.target.Get(), hudFlash);
    EXPECT_EQ(player.wakeSaw, "Flash,Player,0");
    // The asset is shared with the registry, not copied along with the scene's objects.
    EXPECT_EQ(player.money, AssetRegistry::Find("Money"));
    const auto& leftGate = *Active().Find("Area/Left")->GetComponent<test::Gate>();
    EXPECT_EQ(leftGate.onTriggered.PersistentCalls()[0].target.Get(),
              hudFlash->GetComponent<test::Flash>());
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"wake Player", "enable Player"}));
}

TEST_F(SceneManagerTest, AskedLoadWaitsForTheEndOfTheFrameAndDestroysTheOldScene) {
    ASSERT_TRUE(scenes->LoadSceneNow("First"));
    // A Ref can be tested after its object has gone; a raw pointer would dangle once the load is
    // applied.
    Ref<GameObject> oldPlayer = Active().Find("Player");
    CallLog().clear();

    scenes->LoadScene("Second");
    EXPECT_TRUE(scenes->HasPendingLoad());
    EXPECT_EQ(Active().Name(), "First");  // nothing happens before the frame ends
    EXPECT_TRUE(oldPlayer);

    engine.RunFrame(1.0 / 60.0);  // the frame loop applies the load after its destroys
    EXPECT_FALSE(scenes->HasPendingLoad());
    EXPECT_EQ(Active().Name(), "Second");
    EXPECT_EQ(scenes->ActiveSceneIndex(), 1);
    EXPECT_FALSE(oldPlayer);
    EXPECT_EQ(CallLog(),
              (std::vector<std::string>{"destroy Player", "wake Other", "enable Other"}));
}

TEST_F(SceneManagerTest, ReloadMakesFreshObjectsAndKeepsAssets) {
    ASSERT_TRUE(scenes->LoadSceneNow(0));
    auto* money = AssetRegistry::Find<test::IntData>("Money");
    money->value = 100;
    // Changes the live copy only, so the reload below gives 0 again, while the asset keeps its
    // 100.
    Active().Find("Player")->GetComponent<Probe>()->count = 9;

    scenes->ReloadActiveScene();
    // Carries out the request directly, without running a frame.
    scenes->ApplyPendingLoad();
    EXPECT_EQ(Active().Name(), "First");
    EXPECT_EQ(Active().Roots().size(), 3u);
    EXPECT_EQ(Active().Find("Player")->GetComponent<Probe>()->count, 0);
    EXPECT_EQ(AssetRegistry::Find<test::IntData>("Money"), money);
    EXPECT_EQ(money->value, 100);
}

TEST_F(SceneManagerTest, UnknownScenesAreLoggedAndChangeNothing) {
    ASSERT_TRUE(scenes->LoadSceneNow(1));
    // Only 0 and 1 are valid here, so 7 and -1 cover both sides of the range.
    scenes->LoadScene(7);
    scenes->LoadScene("Nope");
    EXPECT_FALSE(scenes->HasPendingLoad());
    EXPECT_FALSE(scenes->LoadSceneNow(-1));
    EXPECT_FALSE(scenes->LoadSceneNow("Nope"));
    EXPECT_EQ(Active().Name(), "Second");
    EXPECT_EQ(scenes->SceneCount(), 2);
}

}  // namespace
}  // namespace em
