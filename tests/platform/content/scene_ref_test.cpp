#include "platform/content/scene_ref.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::CallLog;
using test::Flash;
using test::Gate;
using test::Seeker;

constexpr double kFrame = 1.0 / 60.0;

// found/: the scene "Main" (Hud tagged Hud, Ending, Director) and templates/level.json, a level
// instantiated at run time whose content reaches scene components, and the other way round.
class FoundReferences : public test::FreshRegistriesTest {
  protected:
    void SetUp() override {
        db = test::LoadFixture("found");
        ASSERT_TRUE(db);
        scenes = std::make_unique<SceneManager>(*db);
        ASSERT_TRUE(scenes->LoadSceneNow("Main"));
        director = engine.ActiveScene().Find("Director")->GetComponent<Seeker>();
        CallLog().clear();
    }
    Seeker* SpawnLevel() {
        GameObject* level = Instantiate(db->Template("templates/level.json"));
        return level ? level->GetComponent<Seeker>() : nullptr;
    }

    Engine engine;
    std::unique_ptr<ContentDatabase> db;
    std::unique_ptr<SceneManager> scenes;
    Seeker* director = nullptr;
};

TEST_F(FoundReferences, LevelAndSceneReachEachOtherWhenUsed) {
    EXPECT_EQ(director->gate.Get(), nullptr) << "no level yet: nothing to find";
    Seeker* level = SpawnLevel();
    ASSERT_NE(level, nullptr);
    Gate* track =
        level->GetGameObject().GetTransform().Find("Track")->GetGameObject().GetComponent<Gate>();
    EXPECT_EQ(director->gate.Get(), track) << "scene content reaches into the level";
    EXPECT_EQ(level->flash.Get(), engine.ActiveScene().Find("Hud")->GetComponent<Flash>())
        << "level content reaches the scene, by tag";
    EXPECT_EQ(level->gate.Get(), track) << "the fixed form points at the copy's own child";
    level->onEnd.Invoke();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Ending.Play(1)", "Ending.Focus(Track)"}))
        << "by name; an object argument found by type passes the object it is on";
}

TEST_F(FoundReferences, ReplacedTargetsAreFoundAgain) {
    Seeker* first = SpawnLevel();
    ASSERT_NE(director->gate.Get(), nullptr);
    // The level is replaced within one frame: the dying one is passed by at once.
    Destroy(&first->GetGameObject());
    Seeker* second = SpawnLevel();
    Gate* secondGate = second->gate.Get();
    EXPECT_EQ(director->gate.Get(), secondGate);
    engine.RunFrame(kFrame);
    EXPECT_EQ(director->gate.Get(), secondGate);

    // The callback target dies: one warning per call however often the list runs, then a new
    // one is found as soon as it exists.
    Destroy(engine.ActiveScene().Find("Ending"));
    engine.RunFrame(kFrame);
    {
        LogCapture log;
        second->onEnd.Invoke();
        second->onEnd.Invoke();
        EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << "two calls, each warned once";
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Flash on 'Ending' not found"));
    }
    EXPECT_TRUE(CallLog().empty());
    GameObject::Create("Ending")->AddComponent<Flash>();
    second->onEnd.Invoke();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"Ending.Play(1)", "Ending.Focus(Track)"}));
}

TEST(SceneRefFromCode, FindsByTypeNameAndTagSkippingInactive) {
    Engine engine;
    GameObject* hidden = GameObject::Create("Hud");
    hidden->AddComponent<Flash>();
    hidden->SetActive(false);
    GameObject* tagged = GameObject::Create("Other");
    tagged->SetTag("Player");
    Flash* byTag = tagged->AddComponent<Flash>();
    EXPECT_EQ(SceneRef<Flash>::Find().Get(), byTag) << "the inactive one is passed by";
    EXPECT_EQ(SceneRef<Flash>::Find("", "Player").Get(), byTag);
    EXPECT_EQ(SceneRef<Flash>::Find("Hud").Get(), nullptr);
    hidden->SetActive(true);
    EXPECT_EQ(SceneRef<Flash>::Find("Hud").Get(), hidden->GetComponent<Flash>());
}

}  // namespace
}  // namespace em
