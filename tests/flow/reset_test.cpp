/*
 * Reloads real shipped scenes through the Reset component, either at once with the preferences
 * wiped or behind the transition cover. The fixture loads the UiDemo scene, lets its opening
 * transition play out and keeps a pointer to the scene's Reset. The tests trigger a reload, step
 * frames by hand and then look the objects up again by name. The last test does the same in the
 * game scene, where the level value must return to 0. A reload shows its effect only after a frame
 * has run.
 */
#include "flow/reset.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/game_app.h"
#include "flow/level_loader.h"
#include "flow/transition_screen_manager.h"
#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/prefs.h"
#include "platform/core/scene.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The shipped UI demo: a Reset on "Demo" and a transition cover that starts covered.
class ResetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterGameTypes();
        content = ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "content");
        ASSERT_TRUE(content.Ok()) << content.FormatErrors();
        engine = std::make_unique<Engine>();
        scenes = std::make_unique<SceneManager>(*content.database);
        ASSERT_TRUE(scenes->LoadSceneNow("UiDemo"));
        Frames(60);  // the wake transition has uncovered the screen
        reset = engine->ActiveScene().Find("Demo")->GetComponent<Reset>();
        ASSERT_NE(reset, nullptr);
    }
    // The scene manager goes before the engine, the reverse of their creation. The content, whose
    // database was handed to the manager, is a member and outlives both.
    void TearDown() override {
        scenes.reset();
        engine.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine->RunFrame(kFrame);
    }
    /// The Reset of the scene now loaded; a reload replaces the old one.
    Reset* Current() { return engine->ActiveScene().Find("Demo")->GetComponent<Reset>(); }

    LoadResult content;
    std::unique_ptr<Engine> engine;
    std::unique_ptr<SceneManager> scenes;
    Reset* reset = nullptr;
};

TEST_F(ResetTest, ResetPlayerPrefsDeletesEveryKeyAndReloadsTheScene) {
    Prefs::SetInt("CurrentLevelID", 4);
    Prefs::SetInt("MoneyData_Value", 900);
    Prefs::SetString("anything", "x");
    // The Ref turns false once its object is destroyed, which the raw pointer cannot show. After
    // the reload the fixture's `reset` dangles, so Current() is used instead.
    Ref<Reset> before(reset);
    reset->RESET_PLAYER_PREFS();
    // Checked before a frame runs: the keys go within the call, while the reload needs the frame
    // below.
    EXPECT_FALSE(Prefs::HasKey("CurrentLevelID"));
    EXPECT_FALSE(Prefs::HasKey("MoneyData_Value"));
    EXPECT_FALSE(Prefs::HasKey("anything"));
    Frames(1);
    EXPECT_FALSE(before) << "the old scene is gone";
    EXPECT_NE(Current(), nullptr);
}

TEST_F(ResetTest, ReloadTransitionReloadsOnceTheCoverIsIn) {
    int fadeOffs = 0;
    reset->onFadeOff.AddListener([&] { ++fadeOffs; });
    Ref<Reset> before(reset);
    reset->RELOAD_TRANSITION();
    GameObject* cover = engine->ActiveScene().Find("Transition/Cover");
    ASSERT_NE(cover, nullptr);
    EXPECT_TRUE(cover->ActiveSelf());
    // 22 frames are 0.367 s, just short of the 0.4 s clip; three more make 0.417 s, just past it.
    Frames(22);
    EXPECT_TRUE(before) << "still covering at 0.37 s";
    Frames(3);
    EXPECT_EQ(fadeOffs, 1);
    EXPECT_FALSE(before) << "reloaded once the 0.4 s in-clip has played";
    GameObject* newCover = engine->ActiveScene().Find("Transition/Cover");
    EXPECT_TRUE(newCover->ActiveSelf()) << "the reloaded scene starts covered";
    Frames(40);
    EXPECT_FALSE(newCover->ActiveSelf()) << "and uncovers";
}

TEST_F(ResetTest, WithoutATransitionManagerTheReloadIsLoggedAndHappensAtOnce) {
    Destroy(engine->ActiveScene().Find("Transition"));
    // The frame lets the destruction take effect, so the request finds no manager.
    Frames(1);
    Ref<Reset> before(reset);
    LogCapture log;
    reset->RELOAD_TRANSITION();
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no TransitionScreenManager"));
    Frames(1);
    EXPECT_FALSE(before);
}

}  // namespace
}  // namespace em

namespace em {
namespace {

// The game scene reloaded after a progress reset starts at level number 0, whatever the store
// held before.
TEST(ResetGame, TheReloadedGameSceneStartsAtLevelZero) {
    app::RegisterGameTypes();
    LoadResult content = ContentDatabase::Load(std::filesystem::path(EM_SOURCE_DIR) / "content");
    ASSERT_TRUE(content.Ok()) << content.FormatErrors();
    Engine engine;
    SceneManager scenes(*content.database);
    // Stored before the scene loads, so that reading 3 proves the store was used and the later 0
    // is a real change.
    Prefs::SetInt("CurrentLevelID", 3);
    ASSERT_TRUE(scenes.LoadSceneNow(0));
    engine.RunFrame(kFrame);
    LevelLoader* loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr) << "the game scene has a level loader";
    ASSERT_NE(loader->levelID, nullptr);
    EXPECT_EQ(loader->levelID->Value(), 3) << "the stored level was restored";

    GameObject::Create("Reset")->AddComponent<Reset>()->RESET_PLAYER_PREFS();
    engine.RunFrame(kFrame);
    engine.RunFrame(kFrame);
    // The reload replaces the loader, so the earlier pointer must not be used again.
    loader = LevelLoader::Instance();
    ASSERT_NE(loader, nullptr);
    EXPECT_EQ(loader->levelID->Value(), 0);
    EXPECT_EQ(scenes.ActiveSceneIndex(), 0) << "reloaded by its build index";
}

}  // namespace
}  // namespace em
