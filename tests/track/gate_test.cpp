/*
 * Tests gates that change the player's units when a player collider enters or stays in their
 * trigger box. The fixture joins unit changes and gate callbacks in one journal, so a test can
 * check their order as well as their number. Colliders wait far from the gates, are moved in with
 * Put, and take effect only once Steps runs physics frames. Removing, multiplying and dividing
 * gates act on entry, while an adding gate pays out over the stay. Further tests cover value
 * drawing, int limits, refusal of bad gate data at load, and the components that place or slide a
 * gate.
 */
#include "track/gate.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "common/recorder.h"
#include "common/temp_folder.h"
#include "foundations/bank_test_util.h"
#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "player/player_types.h"
#include "track/gate_placement.h"
#include "track/track_types.h"

namespace em {
namespace {

namespace fs = std::filesystem;

constexpr double kFrame = 1.0 / 50.0;  // one physics step per frame
using Action = Gate::evolutionUnitAction;

// Writes every new value of the units into a journal.
struct UnitsToJournal {
    test::Journal* journal;
    void On(const int& v) { journal->push_back("units " + std::to_string(v)); }
    // The handler points at this object, so the object must stay in place while subscribed.
    // Building it again for Unsubscribe yields a handler for the same object and method, which is
    // how the subscription is found.
    em::Handler<int> Delegate() { return em::Handler<int>::Method<&UnitsToJournal::On>(*this); }
};

// A unit manager on its own units asset, a gate and two "Player" colliders; every unit change
// and gate callback lands in one journal.
class GateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        units = test::MakeAsset<IntScriptableData>(test::UniqueKey("Units"));
        units->OnAssetEnable();
        // Set before the subscription, so the starting 100 never reaches the journal.
        units->SetValue(100);
        manager = GameObject::Create("Units")->AddComponent<EvolutionUnitManager>();
        manager->playerEvolutionUnitData = units.get();
        units->OnValueChange().Subscribe(toJournal.Delegate());
        player = MakeCollider("Player", "Player");
        player2 = MakeCollider("Player2", "Player");
        stranger = MakeCollider("Stranger", "Untagged");
    }
    // Unsubscribes while both the units and the journal writer are still alive, since the members
    // are destroyed only after TearDown.
    void TearDown() override { units->OnValueChange().Unsubscribe(toJournal.Delegate()); }

    Collider* MakeCollider(const char* name, const char* tag) {
        GameObject* o = GameObject::Create(name);
        o->SetTag(tag);
        // The parking place, well clear of the gates, whose boxes are only 1 deep in z.
        o->GetTransform().SetPosition({0, 0, -20});
        auto* c = o->AddComponent<SphereCollider>();
        c->radius = 0.4f;
        c->RefreshShape();
        // A kinematic body is not moved by forces, so the collider stays exactly where Put leaves
        // it.
        o->AddComponent<Rigidbody>()->SetKinematic(true);
        return c;
    }
    Gate* MakeGate(Action action, int value, glm::vec3 at = {0, 0, 0}) {
        GameObject* o = GameObject::Create("Gate");
        o->GetTransform().SetPosition(at);
        // Inactive while the box, the parameters, the renderers and the listeners are set, so the
        // gate first wakes with its final values.
        o->SetActive(false);
        auto* box = o->AddComponent<BoxCollider>();
        box->isTrigger = true;
        box->size = {4, 2, 1};
        Gate* g = o->AddComponent<Gate>();
        g->_gateParameters._gateAction = action;
        g->_gateParameters._evolutionUnitValue = value;
        g->squareSpriteRenderer = o->AddComponent<SpriteRenderer>();
        g->topText = o->AddComponent<TextLabel>();
        g->onTriggered.AddListener([this] { journal.push_back("onTriggered"); });
        g->onEnded.AddListener([this] { journal.push_back("onEnded"); });
        o->SetActive(true);
        engine.RunFrame(kFrame);  // its first frame draws the value
        return g;
    }
    void Put(Collider* c, glm::vec3 at) { c->GetTransform().SetPosition(at); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }

    Engine engine;
    std::unique_ptr<IntScriptableData> units;
    EvolutionUnitManager* manager = nullptr;
    test::Journal journal;
    UnitsToJournal toJournal{&journal};
    Collider *player = nullptr, *player2 = nullptr, *stranger = nullptr;
};

TEST(GateParametersTest, FixedOrDrawnFromARangeWithAnExclusiveTop) {
    struct Case {
        bool useRange;
        int fixed;
        glm::vec2 range;
        std::set<int> expected;
    };
    const Case cases[] = {
        {false, 40, {3, 8}, {40}},
        {true, 40, {3, 8}, {3, 4, 5, 6, 7}},
        {true, 40, {5, 5}, {5}},
        {true, 0, {3.9f, 6.9f}, {3, 4, 5}},  // both ends truncated toward zero
        {true, 0, {-2.7f, 1.9f}, {-2, -1, 0}},
        {true, 0, {1e30f, 1e30f}, {1'000'000}},  // held to a million, never a wrapped int
        {true, 0, {-1e30f, -1e30f}, {-1'000'000}},
    };
    // A fixed seed makes the draws repeatable.
    Random::InitState(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.range.x) + ".." + std::to_string(c.range.y));
        Gate::GateParameters p;
        p.useRange = c.useRange;
        p._evolutionUnitValue = c.fixed;
        p._evolutionUnitRangeValue = c.range;
        std::set<int> seen;
        // With five possible values at most, 400 draws make missing one practically impossible, so
        // the exact set can be compared. That proves both that every allowed value turns up and
        // that the top does not.
        for (int i = 0; i < 400; ++i)
            seen.insert(p.CalculAndGetGateValue());
        EXPECT_EQ(seen, c.expected);
    }
}

TEST_F(GateTest, LabelsAndSquaresFollowTheAction) {
    struct Case {
        Action action;
        int value;
        const char* label;
    };
    // The sign comes from the action and not from the number, which is why removing 0 reads "-0$".
    // Only adding and removing gates carry the currency mark; factors and divisors are bare but
    // still shortened, as in 1500 to "x1.5K".
    const Case cases[] = {
        {Action::REMOVE, 40, "-40$"},
        {Action::ADD, 20, "+20$"},
        {Action::ADD, 1250, "+1.2K$"},
        {Action::REMOVE, 0, "-0$"},
        {Action::MULTIPLY, 3, "x3"},
        {Action::DIVIDE, 2,
         "\u00F7"
         "2"},
        {Action::MULTIPLY, 1500, "x1.5K"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        Gate* g = MakeGate(c.action, c.value);
        EXPECT_EQ(g->GateValue(), c.value);
        EXPECT_EQ(g->topText->text, c.label);
        const Color expected = c.action == Action::ADD        ? g->positiveColor
                               : c.action == Action::REMOVE   ? g->negativeColor
                               : c.action == Action::MULTIPLY ? g->multiplyColor
                                                              : g->divideColor;
        EXPECT_EQ(g->squareSpriteRenderer->color, expected);
    }
}

TEST_F(GateTest, ARangeGateDrawsAgainOnEveryUpdateVisual) {
    Gate* g = MakeGate(Action::ADD, 0);
    g->_gateParameters.useRange = true;
    // The exclusive top keeps draws at 999 or less, so the label is never shortened to a K form
    // and can be compared with the plain number.
    g->_gateParameters._evolutionUnitRangeValue = {1, 1000};
    std::set<int> seen;
    for (int i = 0; i < 20; ++i) {
        g->UpdateVisual();
        // The stored value and the label must come from the same draw: a second draw for the text
        // would show the player a figure the gate does not apply.
        seen.insert(g->GateValue());
        EXPECT_EQ(g->topText->text, "+" + std::to_string(g->GateValue()) + "$");
    }
    EXPECT_GT(seen.size(), 10u);
}

TEST_F(GateTest, ARemovingGateTakesItsValueOnEveryEntryOfThePlayer) {
    Gate* g = MakeGate(Action::REMOVE, 40);
    journal.clear();
    Put(stranger, {0, 0, 0});
    Steps(2);
    Put(stranger, {0, 0, -20});
    Steps(2);
    EXPECT_EQ(journal, (test::Journal{"onEnded"})) << "a stranger only ends";
    journal.clear();

    Put(player, {0, 0, 0});
    Steps(2);
    // The units change before onTriggered fires, so a listener already sees 60. The second step is
    // a stay and takes nothing more.
    EXPECT_EQ(journal, (test::Journal{"units 60", "onTriggered"}));
    EXPECT_EQ(g->squareSpriteRenderer->color, g->offColor);
    Put(player, {0, 0, -20});
    Steps(1);
    Put(player, {0, 0, 0});
    Steps(1);
    EXPECT_EQ(units->Value(), 20) << "entered again, taken again";
    EXPECT_EQ(journal.back(), "onTriggered");
}

TEST(GateArithmeticTest, MultiplyAndDivideHoldAtTheIntLimits) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    struct Case {
        Action action;
        int units, value, after;
    };
    // The limits are tested from both sides: 1073741823 * 2 = 2147483646 still fits, while one
    // more gives 2147483648, a single unit past the int range, and is held at the top. Dividing
    // negative units gives 0, whereas multiplying them keeps the sign.
    const Case cases[] = {
        {Action::MULTIPLY, 100, 2, 200},
        {Action::MULTIPLY, 0, 5, 0},
        {Action::MULTIPLY, 1073741823, 2, 2147483646},  // the last product that fits
        {Action::MULTIPLY, 1073741824, 2, kMax},
        {Action::MULTIPLY, kMax, kMax, kMax},
        {Action::MULTIPLY, -5, 3, -15},  // units that may go negative stay negative
        {Action::MULTIPLY, kMin, 2, kMin},
        {Action::DIVIDE, 101, 2, 50},  // rounded down
        {Action::DIVIDE, 1, 2, 0},
        {Action::DIVIDE, 0, 3, 0},
        {Action::DIVIDE, kMax, 2, 1073741823},
        {Action::DIVIDE, kMax, kMax, 1},
        {Action::DIVIDE, -7, 2, 0},  // never below 0
        {Action::DIVIDE, kMin, 2, 0},
        {Action::DIVIDE, 50, 0, 0},  // a divisor that slipped past the load takes all, no crash
        {Action::DIVIDE, 50, -2, 0},
        {Action::ADD, 50, 9, 50},  // the other actions leave the units to their own paths
        {Action::REMOVE, 50, 9, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.units) + (c.action == Action::DIVIDE ? " / " : " x ") +
                     std::to_string(c.value));
        EXPECT_EQ(Gate::UnitsAfter(c.action, c.units, c.value), c.after);
    }
}

TEST_F(GateTest, MultiplyingAndDividingGatesChangeTheUnitsOnceOnEveryEntry) {
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case {
        Action action;
        int value, before, afterFirst, afterSecond;
    };
    const Case cases[] = {
        {Action::MULTIPLY, 3, 100, 300, 900},
        {Action::DIVIDE, 2, 101, 50, 25},
        {Action::MULTIPLY, 2, kMax - 1, kMax, kMax},  // held at the top, never wrapped
        {Action::DIVIDE, 3, 2, 0, 0},                 // to zero, but not a lost level
    };
    float z = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        // Earlier gates stay in the scene, so each row gets its own place 10 further on and the
        // player touches one gate at a time.
        z += 10.0f;
        Gate* g = MakeGate(c.action, c.value, {0, 0, z});
        units->SetValue(c.before);
        // Cleared after the units are set for the row, so that change is not mistaken for one made
        // by the gate.
        journal.clear();
        Put(player, {0, 0, z});
        Steps(10);  // a stay changes nothing more
        // Exactly one unit change after ten steps inside: 100 * 3 gives 300 on entry, and only
        // leaving and coming back makes it 900.
        EXPECT_EQ(journal, (test::Journal{"units " + std::to_string(c.afterFirst), "onTriggered"}));
        EXPECT_EQ(g->squareSpriteRenderer->color, g->offColor);
        Put(player, {0, 0, -20});
        Steps(1);
        Put(player, {0, 0, z});
        Steps(1);
        EXPECT_EQ(units->Value(), c.afterSecond) << "entered again, applied again";
        Put(player, {0, 0, -20});
        Steps(1);
    }
}

TEST(GateContentTest, AMultiplyingOrDividingGateBelowTwoIsRefusedAtLoad) {
    // The loader can read the GateArea named in the JSON only after its types are registered, so
    // this comes before any Load.
    RegisterPlatformTypes();
    RegisterPlayerTypes();
    RegisterTrackTypes();
    const fs::path root = test::FreshFolder("em-gate-content");
    fs::create_directories(root / "templates");
    struct Case {
        const char* parameters;
        const char* message;  // empty: loads
    };
    const Case cases[] = {
        {R"("_gateAction": "DIVIDE", "_evolutionUnitValue": 1)",
         "a DIVIDE gate needs a divisor of 2 or more, found 1"},
        {R"("_gateAction": "DIVIDE", "_evolutionUnitValue": 0)", "divisor of 2 or more, found 0"},
        {R"("_gateAction": "MULTIPLY", "_evolutionUnitValue": 1)", "factor of 2 or more, found 1"},
        {R"("_gateAction": "DIVIDE", "useRange": true, "_evolutionUnitRangeValue": [1, 4])",
         "divisor of 2 or more at the range's lower end, found 1"},
        {R"("_gateAction": "DIVIDE", "_evolutionUnitValue": 2)", ""},
        {R"("_gateAction": "MULTIPLY", "_evolutionUnitValue": 3)", ""},
        {R"("_gateAction": "REMOVE", "_evolutionUnitValue": 0)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.parameters);
        // The parameters as a level writes them: overriding a pair's right side.
        std::ofstream(root / "templates/pair.json")
            << R"({ "name": "Pair", "components": [ { "type": "GateArea", )"
            << R"("leftGateParameters": { "_gateAction": "ADD", "_evolutionUnitValue": 5 }, )"
            << R"("rightGateParameters": { )" << c.parameters << " } } ] }";
        // The file stream above is a temporary that closes at the end of its statement, so the
        // rewritten pair.json is complete on disk before it is loaded.
        const LoadResult result = ContentDatabase::Load(root);
        if (!*c.message) {
            EXPECT_TRUE(result.Ok()) << result.FormatErrors();
            continue;
        }
        // The left side is a valid adding gate, so exactly one error must appear and its path must
        // name the right side. A range is judged by its lower end: [1, 4] is refused although it
        // could also draw 2 or 3.
        ASSERT_EQ(result.errors.size(), 1u) << result.FormatErrors();
        EXPECT_EQ(result.errors[0].file, "templates/pair.json");
        EXPECT_EQ(result.errors[0].jsonPath, "/components/0/rightGateParameters");
        EXPECT_NE(result.errors[0].message.find(c.message), std::string::npos)
            << result.errors[0].message;
    }
    fs::remove_all(root);
}

// The units an adding gate of `value` should have paid `steps` physics steps after the player
// entered (the entering step is not a stay), accumulating in floats exactly as described: pay
// when the share reaches 1, then add.
int ModelPaid(int value, int steps) {
    float acc = 0.0f;
    int paid = 0;
    for (int i = 1; i < steps; ++i) {
        // A single test and not a loop: a step pays one unit at most, however large the share has
        // grown.
        if (acc >= 1.0f) {
            ++paid;
            acc -= 1.0f;
        }
        // The 0.02 is the length of one physics step, as in kFrame. A value of 100 adds 2 per stay
        // but sheds only 1, so 50 steps give 49 stays, the first pays nothing, and 48 units are
        // paid.
        acc += 0.02f * static_cast<float>(value);
    }
    return paid;
}

TEST_F(GateTest, AnAddingGatePaysOncePerStepWhateverTheNumberOfPlayerColliders) {
    struct Case {
        int value, steps;
        bool twoColliders, stranger;
        int paid;
    };
    const Case cases[] = {
        {10, 51, false, false, ModelPaid(10, 51)},  // about 10 in a second of stay
        {10, 51, true, false, ModelPaid(10, 51)},   // a second collider pays nothing more
        {100, 50, false, false, 48},                // one unit per stay step, the first fills
        {100, 50, true, false, 48},
        {10, 50, false, true, 0},  // only the player is paid
    };
    float x = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + (c.twoColliders ? " two" : " one"));
        // Gates from earlier rows remain, so each row moves 20 along x to stay out of their boxes.
        x += 20.0f;
        Gate* g = MakeGate(Action::ADD, c.value, {x, 0, 0});
        // The units carry over from row to row, so the payment is measured as a difference.
        const int before = units->Value();
        // All colliders enter together; the enter step is the first step of the stay.
        if (c.stranger) {
            Put(stranger, {x, 0, 0});
        } else {
            Put(player, {x, 0, 0});
            if (c.twoColliders) Put(player2, {x, 0, 0.2f});
        }
        Steps(c.steps);
        EXPECT_EQ(units->Value() - before, c.paid);
        for (Collider* col : {player, player2, stranger})
            Put(col, {0, 0, -20});
        // This step lets the exits register before the next row moves the same colliders into a
        // new gate.
        Steps(1);
        (void)g;
    }
}

TEST_F(GateTest, EveryAddingGateStartsWithAnEmptyShare) {
    Gate* first = MakeGate(Action::ADD, 30, {10, 0, 0});
    Gate* second = MakeGate(Action::ADD, 30, {20, 0, 0});
    Put(player, {10, 0, 0});
    Steps(3);  // the enter, then two stays: 1.2 units owed, none paid yet
    EXPECT_NEAR(first->CurValue(), 1.2f, 1e-5f);
    Put(player, {20, 0, 0});
    Steps(2);
    // One stay at 30 * 0.02 gives 0.6. Had the first gate's 1.2 carried over, this stay would have
    // paid one unit and left 0.2 + 0.6 = 0.8.
    EXPECT_NEAR(second->CurValue(), 0.6f, 1e-5f) << "the first gate's share stays with it";
}

TEST_F(GateTest, TemporaryDisableIgnoresEntriesForHalfASecondEvenAcrossADisable) {
    Gate* g = MakeGate(Action::REMOVE, 10);
    g->TemporaryDisable();
    Put(player, {0, 0, 0});
    Steps(10);  // 0.2 s
    EXPECT_EQ(units->Value(), 100);
    // The player must leave first, because a removing gate acts on entry and would not charge a
    // collider that was already inside when it came back on. The 20 steps add 0.4 s to the 0.2 s
    // already spent.
    Put(player, {0, 0, -20});
    Steps(20);  // past 0.5 s
    EXPECT_TRUE(g->isGateActive);
    Put(player, {0, 0, 0});
    Steps(1);
    EXPECT_EQ(units->Value(), 90);

    // Disabled inside the half second: the wait dies with the disable, the gate comes back on.
    g->TemporaryDisable();
    g->GetGameObject().SetActive(false);
    Steps(40);
    g->GetGameObject().SetActive(true);
    // Checked with no frame run since the gate was switched on again, so the flag does not depend
    // on a wait that is resumed later.
    EXPECT_TRUE(g->isGateActive);
}

// Placement ------------------------------------------------------------------------------------

TEST_F(GateTest, PlacementComponentsPushTheirParametersAndPlaceTheGate) {
    struct Case {
        Gate::gateSide side;
        float x;
    };
    for (const Case& c : {Case{Gate::gateSide::LEFT, -2.5f}, Case{Gate::gateSide::RIGHT, 2.5f}}) {
        GameObject* holder = GameObject::Create("Static");
        holder->SetActive(false);
        // The gate is created under an inactive holder, so it does not wake until the placement
        // component is wired and the holder is switched on.
        Gate* g = GameObject::Create("Gate", &holder->GetTransform())->AddComponent<Gate>();
        g->GetTransform().SetLocalPosition({9, 1, 3});
        g->topText = g->GetGameObject().AddComponent<TextLabel>();
        auto* s = holder->AddComponent<GateStatic>();
        s->gate = g;
        s->myGateSide = c.side;
        s->gateParameters._gateAction = Action::REMOVE;
        s->gateParameters._evolutionUnitValue = 7;
        holder->SetActive(true);
        // Only x is replaced by the side's -2.5 or 2.5; the 9 is dropped, while the height 1 and
        // the depth 3 are kept. The label is already redrawn although no frame has run.
        EXPECT_EQ(g->GetTransform().LocalPosition(), glm::vec3(c.x, 1, 3));
        EXPECT_EQ(g->_gateParameters._evolutionUnitValue, 7);
        EXPECT_EQ(g->topText->text, "-7$");
    }
    // A random side lands on both sides.
    std::set<float> xs;
    // Forty holders make it very unlikely that a fair draw lands on one side alone.
    for (int i = 0; i < 40; ++i) {
        GameObject* holder = GameObject::Create("Random");
        holder->SetActive(false);
        Gate* g = GameObject::Create("Gate", &holder->GetTransform())->AddComponent<Gate>();
        auto* s = holder->AddComponent<GateStatic>();
        s->gate = g;
        s->isRandomSide = true;
        holder->SetActive(true);
        xs.insert(g->GetTransform().LocalPosition().x);
    }
    EXPECT_EQ(xs, (std::set<float>{-2.5f, 2.5f}));
}

TEST(GateBounceTest, PingPongRunsUpAndBack) {
    struct Case {
        float t, expected;
    };
    // With a length of 4.5 a round trip takes 9: t = 6 is on the way back at 9 - 6 = 3, t = 10 has
    // started again at 1, and a negative t mirrors, so -1 also gives 1.
    for (const Case& c : {Case{0, 0}, Case{1, 1}, Case{4.5f, 4.5f}, Case{6, 3}, Case{9, 0},
                          Case{10, 1}, Case{-1, 1}}) {
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(GateBounce::PingPong(c.t, 4.5f), c.expected, 1e-5f);
    }
}

TEST_F(GateTest, ABouncingGateSlidesAcrossTheTrack) {
    GameObject* holder = GameObject::Create("Bounce");
    holder->SetActive(false);
    Gate* g = GameObject::Create("Gate", &holder->GetTransform())->AddComponent<Gate>();
    auto* b = holder->AddComponent<GateBounce>();
    b->gate = g;
    holder->SetActive(true);
    EXPECT_GE(b->offset, 0.0f);
    EXPECT_LE(b->offset, 2.0f);
    float lo = 1e9f, hi = -1e9f;
    // At speed 2 a round trip of 9 takes 4.5 s. These 400 frames last 8 s, so the gate reaches
    // both ends whatever offset it starts from.
    for (int i = 0; i < 400; ++i) {
        engine.RunFrame(kFrame);
        const glm::vec3 p = g->GetTransform().LocalPosition();
        const float expected =
            GateBounce::PingPong(2.0f * static_cast<float>(Time::Now()) + b->offset, 4.5f) - 2.25f;
        // Taking 2.25, half the length, centres the slide on the track: x runs from -2.25 to 2.25.
        // With an offset of 0.5 at 1 s, the position is 2.5 - 2.25 = 0.25. It follows from the
        // clock and not from summed steps, so no error builds up.
        ASSERT_NEAR(p.x, expected, 1e-4f);
        ASSERT_EQ(p.z, 0.98f);
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.x);
    }
    EXPECT_LT(lo, -2.0f);
    EXPECT_GT(hi, 2.0f);
}

}  // namespace
}  // namespace em
