#include "platform/content/callback_list.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::CallLog;
using Log = std::vector<std::string>;

// templates/wiring.json: a Probe whose onEvent calls its children A and B (each with a Flash),
// a game object operation and a data asset, and whose onValue passes its float on.
class WiredCallbacks : public test::FreshRegistriesTest {
  protected:
    void SetUp() override {
        db = test::LoadFixture("good");
        ASSERT_TRUE(db);
        board = Instantiate(db->Template("templates/wiring.json"));
        probe = board->GetComponent<test::Probe>();
        a = &board->GetTransform().Find("A")->GetGameObject();
        b = &board->GetTransform().Find("B")->GetGameObject();
        CallLog().clear();
    }
    Engine engine;
    std::unique_ptr<ContentDatabase> db;
    GameObject* board = nullptr;
    test::Probe* probe = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

TEST_F(WiredCallbacks, PersistentCallsRunInListOrderThenListeners) {
    probe->onEvent.AddListener([] { CallLog().push_back("listener 1"); });
    probe->onEvent.AddListener([] { CallLog().push_back("listener 2"); });
    probe->onEvent.Invoke();
    EXPECT_EQ(CallLog(), (Log{"A.Play(1)", "B.Say(hi)", "A.Count(3)", "A.Focus(B)", "Money.Add(2)",
                              "listener 1", "listener 2"}));
    EXPECT_FALSE(b->ActiveSelf());  // SetActive(false), found on the game object itself
    EXPECT_EQ(a->GetComponent<test::Flash>()->focused, b);  // the copy's B, not the template's
    EXPECT_EQ(AssetRegistry::Find<test::IntData>("Money")->value, 5 + 2);
}

TEST_F(WiredCallbacks, OmittedArgumentPassesTheInvokedValueOn) {
    probe->onValue.Invoke(0.3f);
    EXPECT_EQ(CallLog(), (Log{"A.Play(0.3)", "B.Play(0.75)"}));
}

TEST_F(WiredCallbacks, DestroyedTargetsAreSkipped) {
    Destroy(a);
    engine.ActiveScene().FlushDestroys();
    probe->onEvent.Invoke();
    EXPECT_EQ(CallLog(), (Log{"B.Say(hi)", "Money.Add(2)"}));
}

// ---------------------------------------------------------------------------------------------
// Run-time listeners
// ---------------------------------------------------------------------------------------------

TEST(CallbackList, ListenersMayChangeTheListWhileItIsInvoked) {
    CallbackList<int> list;
    Log log;
    ListenerId first = 0;
    first = list.AddListener([&](int v) {
        log.push_back("first " + std::to_string(v));
        list.RemoveListener(first);  // removing itself while running
        list.AddListener([&](int w) { log.push_back("late " + std::to_string(w)); });
    });
    list.AddListener([&](int v) { log.push_back("second " + std::to_string(v)); });
    list.Invoke(1);
    // Added during an invoke: first called by the next one.
    EXPECT_EQ(log, (Log{"first 1", "second 1"}));
    log.clear();
    list.Invoke(2);
    EXPECT_EQ(log, (Log{"second 2", "late 2"}));
    EXPECT_EQ(list.ListenerCount(), 2u);
    list.RemoveListener(12345);  // unknown ids are ignored
    list.RemoveAllListeners();
    log.clear();
    list.Invoke(3);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(list.ListenerCount(), 0u);
}

TEST_F(WiredCallbacks, CopiesKeepPersistentCallsButNotListeners) {
    probe->onValue.AddListener([](float) { CallLog().push_back("listener"); });
    probe->onValue.RemoveAllListeners();  // run-time only: the wiring from content stays
    probe->onValue.AddListener([](float) { CallLog().push_back("listener"); });
    CallbackList<float> copy = probe->onValue;
    EXPECT_EQ(copy.ListenerCount(), 0u);
    copy.Invoke(1.0f);
    EXPECT_EQ(CallLog(), (Log{"A.Play(1)", "B.Play(0.75)"}));
}

}  // namespace
}  // namespace em
