/*
 * Checks how lookups treat objects that are waiting to be destroyed, and what a scene load carries
 * over. Each test makes an Engine first, because the objects it creates land in that engine's
 * active scene. Destroy marks its target at once while the pointer stays readable, so the tests
 * search between that call and the next RunFrame, when a marked object must already be passed by.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "common/recorder.h"
#include "platform/core/log.h"
#include "platform/core/scene_singleton.h"
#include "platform/engine/engine.h"
#include "utils/singleton.h"

namespace em {
namespace {

using test::Journal;
using test::Recorder;

constexpr double kFrame = 1.0 / 60.0;

struct Marker : Component {
    int id = 0;
};

// A "level": a top-level object with a marked child, the shape a level instance has.
Marker* MakeLevel(const char* name, int id) {
    GameObject* level = GameObject::Create(name);
    GameObject* inside = GameObject::Create("Inside", &level->GetTransform());
    // The marker sits on the child, not the root, so a destroy of the root has to travel down the
    // tree to reach it.
    Marker* m = inside->AddComponent<Marker>();
    m->id = id;
    return m;
}

TEST(Lookup, SameFrameLookupAfterAReplacedLevelFindsTheNewOne) {
    Engine engine;
    Marker* old = MakeLevel("Level", 1);
    ASSERT_EQ(engine.ActiveScene().FindFirstObjectOfType<Marker>(), old);
    Destroy(&old->GetGameObject().GetTransform().Parent()->GetGameObject());  // the level root
    // No frame has run since the destroy, so the old level is marked but its marker can still be
    // read, as the next check does.
    Marker* fresh = MakeLevel("Level", 2);
    EXPECT_TRUE(old->IsDestroying()) << "a parent's destroy reaches the component";
    EXPECT_EQ(engine.ActiveScene().FindFirstObjectOfType<Marker>(), fresh);
    std::vector<Marker*> all;
    engine.ActiveScene().FindObjectsOfType(all);
    EXPECT_EQ(all, std::vector<Marker*>{fresh});
}

TEST(Lookup, ComponentQueuedForDestroyAloneIsPassedBy) {
    Engine engine;
    GameObject* o = GameObject::Create("o");
    Marker* first = o->AddComponent<Marker>();
    Marker* second = o->AddComponent<Marker>();
    // The first of the two is marked, so a search that ignored the mark would return it instead of
    // the second.
    Destroy(first);
    EXPECT_TRUE(first->IsDestroying());
    EXPECT_FALSE(o->IsDestroying()) << "the object stays";
    EXPECT_EQ(engine.ActiveScene().FindFirstObjectOfType<Marker>(), second);
}

// Looked up in the scene and then remembered. Unlike the Singleton type further down, asking for a
// missing one gives null and creates nothing.
struct Loader : SceneSingleton<Loader> {};

TEST(SceneSingletonTest, FindsCachesNeverMakesAndPassesTheDyingBy) {
    Engine engine;
    EXPECT_EQ(Loader::Instance(), nullptr) << "none in the scene: nothing is made";
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
    Loader* first = GameObject::Create("A")->AddComponent<Loader>();
    // The earlier null answer was not remembered: an instance added later is found.
    EXPECT_EQ(Loader::Instance(), first);
    Loader* second = GameObject::Create("B")->AddComponent<Loader>();
    EXPECT_EQ(Loader::Instance(), first) << "cached while it lives";
    // The owning object is destroyed here, not the component, and the cached instance must still
    // count as dying.
    Destroy(&first->GetGameObject());
    EXPECT_EQ(Loader::Instance(), second) << "same frame: the dying one is passed by";
    // After this frame the cache must still hold the second instance.
    engine.RunFrame(kFrame);
    EXPECT_EQ(Loader::Instance(), second);
    EXPECT_TRUE(Loader::HasInstance());
}

struct LonelyManager : Singleton<LonelyManager> {};

TEST(SingletonTest, MakingAMissingManagerLogsOneLineNamingTheType) {
    Engine engine;
    // Must exist before the first Instance call, since that call creates the manager and writes
    // the line.
    LogCapture log;
    LonelyManager* made = LonelyManager::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(LonelyManager::Instance(), made);
    ASSERT_EQ(log.Count(LogLevel::Info), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Info, "LonelyManager"));
    // A dying instance counts as absent: a replacement placed meanwhile is found, no line.
    log.Clear();
    Destroy(&made->GetGameObject());
    LonelyManager* placed = GameObject::Create("Placed")->AddComponent<LonelyManager>();
    // False although a live one has been placed: HasInstance does not go looking. The Instance
    // call below does, and adopts the placed one instead of making another.
    EXPECT_FALSE(LonelyManager::HasInstance());
    EXPECT_EQ(LonelyManager::Instance(), placed);
    EXPECT_EQ(log.Count(LogLevel::Info), 0u);
}

TEST(KeepAlive, MarkedTreesSurviveASceneLoadRunningAndWithoutHooks) {
    Journal j;
    Engine engine;
    GameObject* kept = GameObject::Create("Kept");
    GameObject* child = GameObject::Create("Child", &kept->GetTransform());
    child->AddComponent<Recorder>(j, "kept");
    child->SetKeepAlive(true);  // marks the whole tree from its top
    EXPECT_TRUE(kept->KeepsAlive());
    GameObject::Create("Gone")->AddComponent<Recorder>(j, "gone");
    GameObject* dying = GameObject::Create("Dying");
    dying->SetKeepAlive(true);
    Destroy(dying);  // asked to go: a load does not rescue it
    // Lets the recorders write their first entries, which are then cleared so the journal below
    // holds just what the load causes.
    engine.RunFrame(kFrame);
    j.clear();

    // Turns false once its object is destroyed, so it can be tested before the raw pointer is
    // used.
    Ref<GameObject> keptRef = kept;
    Scene& next = engine.ResetScene("Next");
    ASSERT_TRUE(keptRef);
    EXPECT_EQ(&kept->GetScene(), &next);
    EXPECT_EQ(&child->GetScene(), &next);
    EXPECT_EQ(next.Roots(), std::vector<GameObject*>{kept});
    EXPECT_EQ(next.Find("Kept/Child"), child);
    // An exact match: "kept" wrote nothing, so moving to the new scene ran neither its disable nor
    // its destroy hook.
    EXPECT_EQ(j, (Journal{"gone:disable", "gone:destroy"}));
    j.clear();
    engine.RunFrame(kFrame);
    EXPECT_NE(std::find(j.begin(), j.end(), "kept:frame"), j.end())
        << "still running in the new scene";
    Destroy(kept);
    engine.RunFrame(kFrame);
    EXPECT_FALSE(keptRef) << "destroyed through its new scene";
}

}  // namespace
}  // namespace em
