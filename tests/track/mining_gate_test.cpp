/*
 * Builds mining gates, block groups and bare tools in a small engine world and checks what a
 * player's entry and each hit do to them. A test sets the units, moves a tagged collider into a
 * gate's box and runs frames one at a time, because the gate spreads its reaction over several
 * frames. Results are read from the run trace, whose readers also empty it, and from public
 * fields. One shared hit event stands between tool, blocks and gates: gates count its raises, and
 * a test may raise it directly instead of swinging a tool.
 */
#include "track/mining_gate.h"

#include <gtest/gtest.h>

#include "measure/alloc_counter.h"
#include "platform/core/log.h"
#include "track/tool_instance.h"
#include "track/track_fixture.h"

namespace em {
namespace {

// A mining gate of the timeline's object `pickLvl`, its block group (two crackable meshes and
// `sockets` gem sockets) as its child, and the shared hit event wired to both.
class MiningTest : public test::TrackWorld {
  protected:
    void SetUp() override {
        TrackWorld::SetUp();
        hit = test::MakeAsset<ScriptableEvent<>>(test::UniqueKey("PlayerHit"));
        hit->OnAssetEnable();
    }
    void TearDown() override {
        // The gates live in the base fixture's engine, which outlasts hit, since derived members
        // are destroyed first. The handlers therefore come off here while both ends exist. The
        // list holds plain pointers that do not turn null, so a test that destroys a gate must
        // also take it out of the list.
        for (MiningGate* g : wired)
            if (g) hit->OnInvoked().Unsubscribe(VoidHandler::Method<&MiningGate::UpdateVal>(*g));
        TrackWorld::TearDown();
    }
    MiningGate* MakeGate(int pickLvl, int sockets, float z = 0.0f) {
        GameObject* o = GameObject::Create("MiningGate");
        o->GetTransform().SetPosition({0, 0, z});
        // Kept inactive until the level, label and blocks are set, so the gate first wakes with
        // its fields filled in.
        o->SetActive(false);
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {6, 3, 1};
        auto* gate = o->AddComponent<MiningGate>();
        gate->_pickLvl = pickLvl;
        GameObject* label = GameObject::Create("Label", &o->GetTransform());
        // A scale other than 1 lets the pulse test tell a pulse relative to the label's own scale
        // from one toward a fixed size.
        label->GetTransform().SetLocalScale(glm::vec3(2.0f));
        gate->_text = label->AddComponent<TextLabel>();
        gate->_blocks = MakeBlocks(&o->GetTransform(), sockets);
        o->SetActive(true);
        hit->OnInvoked().Subscribe(VoidHandler::Method<&MiningGate::UpdateVal>(*gate));
        wired.push_back(gate);
        Frames(1);  // first frames: the gate's demand, the group's gems
        return gate;
    }
    Blocks* MakeBlocks(Transform* parent, int sockets) {
        GameObject* g = GameObject::Create("Blocks", parent);
        g->GetTransform().SetLocalPosition({0, 0, 3});
        auto* blocks = g->AddComponent<Blocks>();
        // Only the raw pointer is handed over; the fixture keeps ownership of the event.
        blocks->_Hit = hit.get();
        for (int i = 0; i < 2; ++i)
            GameObject::Create("Mesh", &g->GetTransform())->AddComponent<SkinnedMeshRenderer>();
        GameObject* fx = GameObject::Create("Fx", &g->GetTransform());
        blocks->_fxPivot = &fx->GetTransform();
        for (int i = 0; i < sockets; ++i) {
            GameObject* s = GameObject::Create("Socket" + std::to_string(i), &g->GetTransform());
            s->GetTransform().SetLocalPosition({static_cast<float>(i) * 0.3f, 1, 0});
            blocks->_gems.emplace_back(&s->GetTransform());
        }
        return blocks;
    }
    // Entry is noticed by physics, not by the move itself. A fixture frame is exactly one physics
    // step, so one frame is enough for the gate to react.
    void Enter(float z = 0.0f) {
        body->GetTransform().SetPosition({0, 0, z});
        Frames(1);
    }

    std::unique_ptr<ScriptableEvent<>> hit;
    std::vector<MiningGate*> wired;
};

// Level 2 picks the timeline's third object, counting from 0, whose threshold is 30. The cases sit
// just below, on and just above it, so 30 itself must pass.
TEST_F(MiningTest, EqualUnitsPassAndFewerFail) {
    struct Case {
        int units;
        bool pass;
    };
    float z = 0.0f;
    for (const Case& c : {Case{29, false}, Case{30, true}, Case{31, true}}) {
        SCOPED_TRACE(c.units);
        // Gates of earlier cases stay in the world, so each case gets its own place at 20, 40 or
        // 60 and the body enters one gate only.
        z += 20.0f;
        MiningGate* gate = MakeGate(2, 3, z);
        EXPECT_EQ(gate->TrueVal(), 30);
        EXPECT_EQ(gate->_text->text, "30");
        units->SetValue(c.units);
        // Drops what setup and the unit change traced, so the next read holds the entry alone.
        Events();
        Enter(z);
        EXPECT_EQ(Events({"mining_gate"}),
                  (std::vector<std::string>{
                      "mining_gate gate=MiningGate units=" + std::to_string(c.units) +
                      " required=30 pass=" + (c.pass ? "true" : "false")}));
        EXPECT_EQ(gate->GetGameObject().GetComponent<Collider>()->Enabled(), !c.pass)
            << "a passed gate's collider goes off; a failed one's stays";
        EXPECT_EQ(gate->CurGate(), c.pass ? gate : nullptr);
        body->GetTransform().SetPosition({0, 0, -50});
        // Gives the delayed part of the reaction time to run, so that units taken after a fail
        // cannot disturb the value set by the next case.
        Frames(2);
    }
}

TEST_F(MiningTest, APassSetsUpTheGroupAndAsksForMiningOneFrameLater) {
    MiningGate* gate = MakeGate(1, 3);
    units->SetValue(12);
    Events();
    Enter();
    EXPECT_EQ(Events({"mining_gate", "log"}).size(), 1u) << "nothing asked for in the entry frame";
    Frames(1);
    // The request is visible here only as a logged problem, which the trace keeps among the
    // gameplay events.
    const auto next = Events({"log"});
    ASSERT_EQ(next.size(), 1u);
    EXPECT_NE(next[0].find("request _mining"), std::string::npos) << next[0];
    EXPECT_EQ(gate->_blocks->BlockMeshes().size(), 2u) << "SetUp found the group's meshes";
}

TEST_F(MiningTest, AFailRaisesTheEventThenShattersKnocksBackAndTakesUnitsOnce) {
    MiningGate* gate = MakeGate(2, 3);
    units->SetValue(20);
    test::Journal journal;
    GameObject* listener = GameObject::Create("Listener");
    auto* owner = listener->AddComponent<TextLabel>();
    // The event is shared by all gates and keyed by its subscriber; the label component serves
    // merely as that key. The handler notes the units at the moment of the raise, which shows that
    // listeners run before any are taken.
    MiningGate::failedGate().Subscribe(
        *owner, [&] { journal.push_back("failedGate units=" + std::to_string(units->Value())); });
    journal.clear();
    Events();
    Enter();
    EXPECT_EQ(journal, (test::Journal{"failedGate units=20"}));
    EXPECT_EQ(units->Value(), 20) << "the rest waits a frame";
    Frames(1);
    EXPECT_EQ(Events({"blocks_shatter", "haptic"}),
              (std::vector<std::string>{"blocks_shatter blocks=Blocks goInGame=false",
                                        "haptic kind=light"}));
    EXPECT_EQ(units->Value(), 15);
    Frames(1);
    EXPECT_FALSE(gate->_blocks) << "the group is gone";

    // Leaving and coming back: the destroyed group is not touched, no units are taken again.
    body->GetTransform().SetPosition({0, 0, -50});
    Frames(2);
    Enter();
    Frames(3);
    EXPECT_EQ(units->Value(), 15);
    EXPECT_EQ(journal.size(), 1u);
    // The event is static and the handler refers to the local journal, so it must be removed
    // before this test returns.
    MiningGate::failedGate().Unsubscribe(*owner);
}

TEST_F(MiningTest, TwoPlayerCollidersEnteringInOneStepStartOnePass) {
    MiningGate* gate = MakeGate(1, 3);
    units->SetValue(10);
    GameObject* second = GameObject::Create("Body2");
    second->SetTag("Player");
    second->GetTransform().SetPosition({0, 0, -50});
    second->AddComponent<SphereCollider>()->radius = 0.4f;
    second->AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject* stranger = GameObject::Create("Rock");
    stranger->AddComponent<SphereCollider>()->radius = 0.4f;
    stranger->AddComponent<Rigidbody>()->SetKinematic(true);
    // Inside the trigger but without the player's tag; it gets a frame alone there before the
    // player's colliders arrive.
    stranger->GetTransform().SetPosition({0, 0, 0.3f});
    Frames(1);
    EXPECT_TRUE(Events({"mining_gate"}).empty()) << "only the player counts";
    body->GetTransform().SetPosition({0, 0, 0});
    // Both colliders are moved before the same frame runs, so their entries fall into one physics
    // step.
    second->GetTransform().SetPosition({0.5f, 0, 0});
    Frames(1);
    EXPECT_EQ(Events({"mining_gate"}).size(), 1u);
    EXPECT_TRUE(gate->Reacted());
}

TEST_F(MiningTest, TheLabelCountsDownAfterEachHitThenHides) {
    struct Case {
        int pickLvl, units;
        std::vector<std::string> shown;
    };
    // After hit n the label shows the demand times (4 - n) / 4, cut to a whole number: 30 gives
    // 22.5, 15, 7.5 and 0, shown as 22, 15, 7 and 0.
    const Case cases[] = {{2, 30, {"22", "15", "7", "0"}}, {1, 10, {"7", "5", "2", "0"}}};
    float z = 0.0f;
    for (const Case& c : cases) {
        z += 20.0f;
        MiningGate* gate = MakeGate(c.pickLvl, 0, z);
        units->SetValue(c.units);
        Enter(z);
        std::vector<std::string> shown;
        for (int i = 0; i < 4; ++i) {
            hit->Invoke();
            shown.push_back(gate->_text->text);
            EXPECT_EQ(gate->_text->GetGameObject().ActiveSelf(), i < 3);
        }
        EXPECT_EQ(shown, c.shown);
        hit->Invoke();
        EXPECT_EQ(gate->HitCount(), 5) << "later hits still count";
        EXPECT_FALSE(gate->_text->GetGameObject().ActiveSelf());
        body->GetTransform().SetPosition({0, 0, -50});
        Frames(2);
    }
    // A gate never passed keeps its label.
    MiningGate* idle = MakeGate(2, 0, 200);
    // This raise also reaches the gates passed above, as they are still subscribed; the idle one
    // must ignore it.
    hit->Invoke();
    EXPECT_EQ(idle->_text->text, "30");
    EXPECT_EQ(idle->HitCount(), 0);
}

TEST_F(MiningTest, TheLabelPulsesTo1Point2TimesItsScaleAndBack) {
    MiningGate* gate = MakeGate(1, 0);
    units->SetValue(10);
    Enter();
    hit->Invoke();
    float peak = 0.0f;
    for (int i = 0; i < 20; ++i) {
        Frames(1);
        // The pulse is sampled once a frame and may top out between samples, hence the looser
        // tolerance for the peak than for the final scale.
        peak = std::max(peak, gate->_text->GetTransform().LocalScale().x);
    }
    EXPECT_NEAR(peak, 2.4f, 0.05f);
    EXPECT_NEAR(gate->_text->GetTransform().LocalScale().x, 2.0f, 1e-4f);
}

// The first raise must finish with the subscribers it began with, so b is heard although a has
// just removed it. The second hears only a2, since subscribing again with the same owner replaces
// the handler.
TEST(StaticEventTest, ChangesMadeDuringARaiseTakeEffectFromTheNextRaise) {
    Engine engine;
    auto* a = GameObject::Create("A")->AddComponent<TextLabel>();
    auto* b = GameObject::Create("B")->AddComponent<TextLabel>();
    StaticEvent event;
    std::vector<std::string> heard;
    event.Subscribe(*a, [&] {
        heard.push_back("a");
        event.Unsubscribe(*b);                                // still called this time
        event.Subscribe(*a, [&] { heard.push_back("a2"); });  // replaces a from the next raise
    });
    event.Subscribe(*b, [&] { heard.push_back("b"); });
    event.Raise();
    EXPECT_EQ(heard, (std::vector<std::string>{"a", "b"}));
    // Clearing keeps the vector's capacity, so the handler's own push does not add an allocation
    // to the count below.
    heard.clear();
    const long long before = measure::Allocations();
    event.Raise();
    EXPECT_EQ(measure::Allocations(), before) << "a raise reads the list where it is";
    EXPECT_EQ(heard, (std::vector<std::string>{"a2"}));
    Destroy(&a->GetGameObject());
    // Destruction is carried out by the frame, so one must run before the raise.
    engine.RunFrame(1.0 / 60.0);
    heard.clear();
    event.Raise();
    EXPECT_TRUE(heard.empty()) << "a destroyed subscriber is never called";
}

// The tool ---------------------------------------------------------------------------------------

// With no carrier to animate (no clip to show the blow) each swing strikes as it ends.
TEST_F(MiningTest, AToolWithoutACarrierSwingsFourTimesWithImpactsAt075_125_175_225Seconds) {
    GameObject* o = GameObject::Create("Pick");
    o->SetActive(false);
    auto* tool = o->AddComponent<ToolInstance>();
    tool->_OnPlayerHit = hit.get();
    o->SetActive(true);
    Frames(1);
    Events();
    const double start = Time::Now();
    tool->StartMining();
    Seconds(3.0);
    std::vector<double> at;
    for (double t : Times("tool_impact"))
        at.push_back(t - start);
    ASSERT_EQ(at.size(), 4u);
    // A lead-in of 0.25 s, then one impact at the end of each 0.5 s swing: 0.25 + 0.5 = 0.75, and
    // so on. Impacts land on frames, so the check allows one step of delay.
    const double expected[] = {0.75, 1.25, 1.75, 2.25};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(at[i], expected[i], test::kStep + 1e-6);

    // Stopped in the middle of the second swing, no further impact comes.
    tool->StartMining();
    // The second swing runs from 0.75 s to 1.25 s, so stopping at 1.0 s leaves just the first
    // impact.
    Seconds(1.0);
    tool->StopMinig();
    Seconds(2.0);
    EXPECT_EQ(Times("tool_impact").size(), 1u);

    // One end-shaft swing lands as it ends, after 0.5 s.
    const double eol = Time::Now();
    tool->EolMine();
    Seconds(1.0);
    const auto one = Times("tool_impact");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NEAR(one[0] - eol, 0.5, test::kStep + 1e-6);
}

TEST_F(MiningTest, AToolGrowsWithTheFillAndIgnoresGrowthWhileHidden) {
    GameObject* o = GameObject::Create("Carried");
    auto* tool = o->AddComponent<ToolInstance>();
    GameObject* pick = GameObject::Create("Pick", &o->GetTransform());
    tool->_tool = pick;
    Frames(1);
    units->SetValue(3);  // 3 of the way from 0 toward 10: fill 0.3
    // Read before the units change again, because both checks compare with this fill: 1 + 0.4 *
    // 0.3 = 1.12. Growth applied while hidden would give 1.24 at 6 units.
    const float fill = player->GetFill();
    tool->UpdatedLvl();
    Seconds(0.2);
    EXPECT_NEAR(pick->GetTransform().LocalScale().x, 1.0f + 0.4f * fill, 1e-4f);
    pick->SetActive(false);
    units->SetValue(6);
    tool->UpdatedLvl();
    Seconds(0.2);
    EXPECT_NEAR(pick->GetTransform().LocalScale().x, 1.0f + 0.4f * fill, 1e-4f);
}

}  // namespace
}  // namespace em
