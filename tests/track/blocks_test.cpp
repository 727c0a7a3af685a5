/*
 * Checks groups of gems on the track: the level a group takes, what a gem pays, and how hits
 * crack, release and finally shatter the group. Tests build a group with Make, fire the shared hit
 * event, let time pass and then read the trace events, the money and the sockets. Sockets and
 * groups are watched through Ref, which reads as empty once its object is destroyed, so a test can
 * safely look at them after the group is gone. A gem's flight lasts 0.6 s, and the waits are
 * chosen around that time.
 */
#include "track/blocks.h"

#include <gtest/gtest.h>

#include <climits>

#include "track/mining_gate.h"
#include "track/track_fixture.h"

namespace em {
namespace {

class BlocksTest : public test::TrackWorld {
  protected:
    void SetUp() override {
        TrackWorld::SetUp();
        // Handlers are kept under the event's name, so a unique key keeps groups of different
        // tests from hearing each other.
        hit = test::MakeAsset<ScriptableEvent<>>(test::UniqueKey("PlayerHit"));
        hit->OnAssetEnable();
        level = GameObject::Create("Level");
    }
    /// A group of `sockets` gems under the level at height y, set up for hits.
    Blocks* Make(int sockets, float y = 0.0f, bool setUp = true) {
        GameObject* g = GameObject::Create("Blocks", &level->GetTransform());
        g->GetTransform().SetPosition({0, y, 10});
        // Inactive while it is put together, so the component wakes with its event and sockets
        // already in place.
        g->SetActive(false);
        auto* b = g->AddComponent<Blocks>();
        b->_Hit = hit.get();
        mesh = GameObject::Create("Mesh", &g->GetTransform())->AddComponent<SkinnedMeshRenderer>();
        for (int i = 0; i < sockets; ++i)
            b->_gems.emplace_back(
                &GameObject::Create("S" + std::to_string(i), &g->GetTransform())->GetTransform());
        g->SetActive(true);
        Frames(1);
        if (setUp) b->SetUp();
        return b;
    }
    /// How many of the group's sockets have left it.
    static int Released(const Blocks& b, const std::vector<Ref<Transform>>& sockets) {
        int n = 0;
        // A destroyed socket counts as released too, since its Ref reads as empty.
        for (const auto& s : sockets)
            if (!s || !s->IsChildOf(b.GetTransform())) ++n;
        return n;
    }

    std::unique_ptr<ScriptableEvent<>> hit;
    GameObject* level = nullptr;
    SkinnedMeshRenderer* mesh = nullptr;
};

TEST(BlocksLevelTest, TheGemLevelOfAShaftGroupComesFromItsHeight) {
    struct Case {
        float y;
        int lvl;
    };
    // The cases fit (y + 2) / 3 cut to a whole number, without its sign: 7.9 gives 3.3 and so 3,
    // -5.5 gives -1.17 and so 1.
    for (const Case& c : {Case{0.4f, 0}, Case{1.0f, 1}, Case{7.9f, 3}, Case{-5.5f, 1},
                          Case{-2.0f, 0}, Case{-8.0f, 2}, Case{4.0f, 2}}) {
        SCOPED_TRACE(c.y);
        EXPECT_EQ(Blocks::LevelFromHeight(c.y), c.lvl);
    }
}

TEST(BlocksPayTest, AGemPaysLevelTimesKScaledByTheGemValuePercent) {
    auto percent = test::MakeAsset<FloatScriptableData>(test::UniqueKey("GemValue"));
    percent->OnAssetEnable();
    struct Case {
        int level, k;
        float percent;  // 0: no asset
        int pay;
    };
    // The percentage scales level times k, and a half rounds up: 1 * 7 * 1.5 = 10.5 pays 11. A
    // percent of 0 stands for a missing asset, which leaves the pay unscaled.
    for (const Case& c : {Case{2, 5, 0, 10}, Case{2, 9, 0, 18}, Case{0, 9, 0, 0},
                          Case{2, 5, 100, 10}, Case{2, 5, 150, 15}, Case{1, 7, 150, 11},
                          // A huge level or percentage pays the most an int holds, never less.
                          Case{INT_MAX, 10, 0, INT_MAX}, Case{INT_MIN, 10, 0, INT_MIN},
                          Case{6, 10, 3e38f, INT_MAX}, Case{INT_MAX, 10, 150, INT_MAX}}) {
        SCOPED_TRACE(c.percent);
        percent->SetValue(c.percent);
        EXPECT_EQ(Blocks::GemPay(c.level, c.k, c.percent > 0 ? percent.get() : nullptr), c.pay);
    }
}

TEST_F(BlocksTest, EachHitCracksAStageAndReleasesAThirdOfTheGemsTheFourthShatters) {
    struct Case {
        int sockets;
        std::vector<int> releasedAfterHit;
    };
    // A hit releases a third of the sockets, rounded up, until none are left: 7 gives 3, 3 and
    // then 1, while 2 gives 1, 1 and then 0.
    const Case cases[] = {{7, {3, 6, 7}}, {3, {1, 2, 3}}, {2, {1, 2, 2}}, {0, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sockets);
        Blocks* b = Make(c.sockets);
        // A copy, because the sockets must stay traceable when the group and its own list are
        // gone.
        const std::vector<Ref<Transform>> sockets = b->_gems;
        for (const Ref<Transform>& s : sockets)
            EXPECT_EQ(s->ChildCount(), 1u) << "one gem each";
        const float weights[] = {100.0f / 3.0f, 200.0f / 3.0f, 100.0f};
        for (int h = 0; h < 3; ++h) {
            hit->Invoke();
            EXPECT_NEAR(mesh->GetBlendShapeWeight(0), weights[h], 1e-3f);
            EXPECT_EQ(Released(*b, sockets), c.releasedAfterHit[static_cast<size_t>(h)]);
        }
        // Discards the events of the first three hits, so the next read holds just those of the
        // fourth.
        Events();
        hit->Invoke();
        EXPECT_EQ(Events({"blocks_shatter"}),
                  (std::vector<std::string>{"blocks_shatter blocks=Blocks goInGame=true"}));
        Frames(1);
        hit->Invoke();  // the group is gone and no longer listens
        Seconds(1.0);
    }
}

TEST_F(BlocksTest, ReleasedGemsFlyOnAndPayLevelTimesFiveToNineOnArrivalThenGo) {
    Blocks* b = Make(3, 4.0f);  // height 4: level 2
    ASSERT_EQ(b->Lvl(), 2);
    const std::vector<Ref<Transform>> sockets = b->_gems;
    Events();
    hit->Invoke();  // releases socket 0
    Seconds(0.5);
    EXPECT_TRUE(Events({"gem_paid"}).empty()) << "a gem lands 0.6 s after its release";
    Seconds(0.2);
    const auto paid = Events({"gem_paid"});
    ASSERT_EQ(paid.size(), 1u);
    // At level 2 the factor of 5 to 9 gives 10 to 18, so the test checks a range and then compares
    // the money with the amount in the trace.
    const int amount = std::stoi(paid[0].substr(paid[0].find('=') + 1));
    EXPECT_GE(amount, 10);
    EXPECT_LE(amount, 18);
    EXPECT_EQ(money->Value(), amount) << "paid through the controller's in-level money";
    Frames(1);
    EXPECT_FALSE(sockets[0]) << "the socket is destroyed when its flight ends";

    // Released just before the shatter: still flying when the group goes, still paid.
    hit->Invoke();
    hit->Invoke();
    const Ref<Blocks> group = b;
    // The fourth hit in all. The second and third released one gem each, and those two must still
    // pay after the group has been destroyed.
    hit->Invoke();
    Frames(1);
    EXPECT_FALSE(group);
    Seconds(1.0);
    EXPECT_EQ(Events({"gem_paid"}).size(), 2u);
}

// A released gem has left its group but must still go with the level. Three frames keep the flight
// well short of its 0.6 s when the level is destroyed.
TEST_F(BlocksTest, GemsInFlightDoNotOutliveTheLevel) {
    Make(3);
    hit->Invoke();
    Frames(3);
    Destroy(level);
    Events();
    Seconds(1.0);
    EXPECT_TRUE(Events({"gem_paid"}).empty());
    EXPECT_EQ(money->Value(), 0);
}

// The event asset is unloaded before the level (content goes first at shut-down): the group,
// destroyed afterwards, must take its handler out of the event all the same.
TEST_F(BlocksTest, AGroupOutlivingItsHitEventStillStopsListening) {
    Make(3);
    // Copied, because the name goes away with the asset while the handlers stay reachable under
    // the key.
    const std::string key(hit->Name());
    EXPECT_EQ(EventProvider<>::Sink(key).HandlerCount(), 1u);
    hit.reset();
    Destroy(level);
    Frames(1);
    EXPECT_EQ(EventProvider<>::Sink(key).HandlerCount(), 0u);
    // A new asset under the same key reaches the same handlers, so one left behind would be called
    // here.
    auto again = test::MakeAsset<ScriptableEvent<>>(key);
    again->Invoke();  // would reach the freed group
}

TEST_F(BlocksTest, AShatterOutsideMiningScattersTheGemsForNothing) {
    Blocks* b = Make(4, 0.0f, false);
    const std::vector<Ref<Transform>> sockets = b->_gems;
    hit->Invoke();
    EXPECT_EQ(b->CurHit(), 0) << "a group never set up ignores the hit event";
    const Ref<Blocks> group = b;
    // Called directly with false, the shatter sends the gems flying without pay, so the money
    // stays at 0.
    b->Shatter(false);
    Frames(1);
    EXPECT_FALSE(group);
    EXPECT_TRUE(sockets[0]) << "scattered gems outlive the group for their flight";
    Seconds(0.7);
    for (const auto& s : sockets)
        EXPECT_FALSE(s) << "and are gone after it";
    EXPECT_EQ(money->Value(), 0);
}

TEST_F(BlocksTest, AGroupBehindAMiningGateTakesTheGatesLevel) {
    GameObject* gate = GameObject::Create("Gate");
    gate->SetActive(false);
    gate->AddComponent<MiningGate>()->_pickLvl = 2;
    GameObject* g = GameObject::Create("Blocks", &gate->GetTransform());
    // Height 9 alone would give level 3 by the rule above, so a result of 2 can come just from the
    // gate.
    g->GetTransform().SetPosition({0, 9, 0});
    auto* b = g->AddComponent<Blocks>();
    gate->SetActive(true);
    Frames(1);
    EXPECT_EQ(b->Lvl(), 2);
}

}  // namespace
}  // namespace em
