/*
 * Drives PhysicsWorld directly, one fixed step at a time, and checks its contact events, poses,
 * velocities and ray hits against values worked out by hand or from plain geometry. A test
 * describes bodies with the small builder functions, creates them in a fresh world, calls Step and
 * then reads Events(), which holds the events of the latest step alone. Bodies are recognised in
 * events and ray hits by the user id given in their description, while calls that change a body
 * take the BodyId returned by CreateBody. Most checks are tables of named cases run through one
 * parameterised test, so a new situation usually needs one more row. Changes made between steps,
 * such as moving, disabling or resizing a body, show up in the events of the next Step.
 */
#include "platform/physics/physics_world.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "platform/physics/contact_event_printer.h"

namespace em {

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr float kDt = 0.02f;  // the game's physics step
// The w component comes first, so this is the rotation that turns nothing.
const glm::quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Sets only what the tests vary most; mass, layer, scale, centre and gravity keep BodyDesc's
// defaults, and a test that needs others changes them on the returned copy. Half extents reach
// from the centre to a face, so 1.0 gives a cube 2 m wide.
BodyDesc BoxDesc(glm::vec3 halfExtents, BodyType type, bool trigger, uint64_t userId) {
    BodyDesc d;
    d.shape = ShapeKind::Box;
    d.halfExtents = halfExtents;
    d.type = type;
    d.isTrigger = trigger;
    d.userId = userId;
    return d;
}

BodyDesc SphereDesc(float radius, BodyType type, bool trigger, uint64_t userId) {
    BodyDesc d;
    d.shape = ShapeKind::Sphere;
    d.radius = radius;
    d.type = type;
    d.isTrigger = trigger;
    d.userId = userId;
    return d;
}

// Parameter structs print as their case name.
template <class Case>
requires requires(const Case& c) {
    // This only has to compile and is never evaluated; it limits the template to types with a name
    // member, so other parameter types keep GoogleTest's own printing.
    c.name;
}
// GoogleTest finds this through argument-dependent lookup, so it must stay in the same namespace
// as the case structs. Without it a failing case would be printed as a dump of its bytes.
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The trigger's user id goes first and the other body's second, whichever of the two is moving.
ContactEvent Enter(uint64_t a, uint64_t b) {
    return {ContactKind::TriggerEnter, a, b};
}
ContactEvent Stay(uint64_t a, uint64_t b) {
    return {ContactKind::TriggerStay, a, b};
}
ContactEvent Exit(uint64_t a, uint64_t b) {
    return {ContactKind::TriggerExit, a, b};
}
// A solid contact has no trigger to put first. In the cases below the first id belongs to the body
// that was created earlier.
ContactEvent Hit(uint64_t a, uint64_t b) {
    return {ContactKind::CollisionEnter, a, b};
}

// -----------------------------------------------------------------------------------------
// Trigger enter / stay / exit, checked step by step against the geometry
// -----------------------------------------------------------------------------------------

struct CrossingCase {
    // Becomes the last part of the test's name, so it must be unique within its table and hold
    // only letters, digits and underscores.
    const char* name;
    float radius;           // kinematic sphere, m
    glm::vec3 halfExtents;  // static trigger box, unscaled
    glm::vec3 center;       // trigger's shape offset, unscaled
    glm::vec3 scale;        // trigger's scale
    float laneY;            // height of the sphere's path
    float speed;            // m/s along +X, moved by SetPose each step
};

// Signed gap between a sphere and an axis-aligned box: negative when they overlap.
float SphereBoxGap(glm::vec3 p, float r, glm::vec3 boxCenter, glm::vec3 half) {
    // Per axis, d is how far the centre lies beyond the box's face, negative when it is between
    // the faces. Outside the box the positive parts give the straight distance to the nearest
    // face, edge or corner; inside they are all zero and the least negative axis gives the depth.
    // For a 0.5 m sphere 0.3 m beyond an edge on both x and y, the distance is 0.424 and the gap
    // is -0.076: an overlap.
    const glm::vec3 d = glm::abs(p - boxCenter) - half;
    const glm::vec3 outside = glm::max(d, glm::vec3(0.0f));
    const float inside = std::min(std::max(d.x, std::max(d.y, d.z)), 0.0f);
    return glm::length(outside) + inside - r;
}

class TriggerCrossing : public ::testing::TestWithParam<CrossingCase> {};

// Runs a geometric prediction and the simulation side by side and compares their logs at the end.
// The prediction uses only SphereBoxGap and the state of the previous step, so it shares no code
// with the world's own contact test.
TEST_P(TriggerCrossing, EventsOnTheStepsTheGeometryGives) {
    const CrossingCase& c = GetParam();
    PhysicsWorld world;
    BodyDesc gate = BoxDesc(c.halfExtents, BodyType::Static, true, 1);
    gate.center = c.center;
    gate.scale = c.scale;
    world.CreateBody(gate, glm::vec3(0.0f), kIdentity);
    // The gate's body stands at the origin unrotated, so scaling the offset is enough to find the
    // box. The offset scales along with the size: in ScaledTrigger the centre 0.5 and the half
    // width 0.5 both become 1.5, and the box spans x from 0 to 3.
    const glm::vec3 boxCenter = c.center * c.scale;
    const glm::vec3 boxHalf = c.halfExtents * glm::abs(c.scale);

    // The odd start offset keeps every step clear of the exact moment of contact.
    const float startX = boxCenter.x - boxHalf.x - c.radius - 0.5137f;
    // Runs half a metre past the last possible contact so that the exit falls inside the loop.
    // That is certain only when a step is shorter than 0.5 m. OutrunsThinGate moves 0.6 m per step
    // and still gets its exit because it lands at 0.5363, before its end at 0.65; check this when
    // adding a faster case.
    const float endX = boxCenter.x + boxHalf.x + c.radius + 0.5f;
    const BodyId runner = world.CreateBody(SphereDesc(c.radius, BodyType::Kinematic, false, 2),
                                           glm::vec3(startX, c.laneY, 0.0f), kIdentity);

    std::vector<std::string> expected, actual;
    bool wasTouching = false;
    for (int step = 0;; ++step) {
        // Computed from the step number instead of added up, so rounding errors don't build up
        // along the path. Step 0 leaves the sphere at its starting place.
        const glm::vec3 p(startX + c.speed * kDt * static_cast<float>(step), c.laneY, 0.0f);
        if (p.x > endX) break;
        const float gap = SphereBoxGap(p, c.radius, boxCenter, boxHalf);
        // This close to contact, rounding in the simulation could decide either way, so the case
        // stops instead of giving a result that depends on luck. PassesJustAbove stays clear of
        // the limit: 1.51 - 1 - 0.5 leaves a gap of 0.01.
        ASSERT_GT(std::fabs(gap), 1e-3f) << "step " << step << " is too close to the moment of "
                                         << "contact to predict; pick other numbers";
        const bool touching = gap < 0.0f;
        // At most one of these three applies in a step. OutrunsThinGate touches while |x| < 0.15
        // and visits -0.6637, -0.0637 and 0.5363, so its whole log is "1 enter", "2 exit" with no
        // stay between them.
        if (touching && !wasTouching) expected.push_back(std::to_string(step) + " enter");
        if (touching && wasTouching) expected.push_back(std::to_string(step) + " stay");
        if (!touching && wasTouching) expected.push_back(std::to_string(step) + " exit");
        wasTouching = touching;

        // The pose is set before the step, so the events of this step must already reflect the new
        // position, as the prediction above does.
        world.SetPose(runner, p, kIdentity);
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            EXPECT_EQ(e.triggerOrFirst, 1u);
            EXPECT_EQ(e.other, 2u);
            // The prediction never contains " collision", so a solid contact reported for the
            // trigger shows up as a difference between the logs.
            const char* kind = e.kind == ContactKind::TriggerEnter  ? " enter"
                               : e.kind == ContactKind::TriggerStay ? " stay"
                               : e.kind == ContactKind::TriggerExit ? " exit"
                                                                    : " collision";
            actual.push_back(std::to_string(step) + kind);
        }
    }
    // Comparing whole logs catches events that are missing, doubled or one step late, not just the
    // wrong kind.
    EXPECT_EQ(actual, expected);
}

// GrazesTopEdge tells true shape contact from overlapping bounding boxes. Its centre passes 0.3 m
// above the top edge, so the sphere reaches only sqrt(0.25 - 0.09) = 0.4 m sideways and touches
// while |x| < 0.9. At 0.06 m per step from -1.5137 it enters in step 11, whereas the boxes around
// the shapes overlap from step 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerCrossing,
    ::testing::Values(
        CrossingCase{"SlowSphereThinGate", 0.5f, {0.1f, 2, 2}, {0, 0, 0}, {1, 1, 1}, 0, 5},
        CrossingCase{"FastSphere", 0.3f, {0.5f, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0, 20},
        CrossingCase{"SphereWiderThanGate", 1.5f, {0.2f, 0.5f, 0.5f}, {0, 0, 0}, {1, 1, 1}, 0, 7},
        // Off-centre lane: only the rounded part of the sphere reaches the box's top edge.
        CrossingCase{"GrazesTopEdge", 0.5f, {0.5f, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1.3f, 3},
        // One centimetre above the box: the bounding boxes overlap, the shapes never touch.
        CrossingCase{"PassesJustAbove", 0.5f, {0.5f, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1.51f, 3},
        CrossingCase{"ShapeCenterOffset", 0.4f, {0.3f, 1, 1}, {2, 0, 0}, {1, 1, 1}, 0, 6},
        CrossingCase{"ScaledTrigger", 0.4f, {0.5f, 1, 1}, {0.5f, 0, 0}, {3, 1, 1}, 0, 9},
        // Faster than the gate is deep: only steps that land on it count.
        CrossingCase{"OutrunsThinGate", 0.1f, {0.05f, 1, 1}, {0, 0, 0}, {1, 1, 1}, 0, 30}),
    [](const auto& info) { return std::string(info.param.name); });

// -----------------------------------------------------------------------------------------
// Which pairs report at all
// -----------------------------------------------------------------------------------------

struct PairCase {
    const char* name;
    BodyType aType;
    bool aTrigger;
    BodyType bType;
    bool bTrigger;
    // Goes into detectCollisions of B alone; A keeps the default.
    bool bDetects;
    std::vector<ContactEvent> expected;  // first step, A (id 1) overlapping B (id 2)
};

class PairRules : public ::testing::TestWithParam<PairCase> {};

// The bodies are created already overlapping, the sphere's centre well inside the box, so a single
// step decides whether this combination of types reports anything.
TEST_P(PairRules, FirstStepOfAnOverlap) {
    const PairCase& c = GetParam();
    PhysicsWorld world;
    BodyDesc a = BoxDesc(glm::vec3(1.0f), c.aType, c.aTrigger, 1);
    BodyDesc b = SphereDesc(0.5f, c.bType, c.bTrigger, 2);
    // Keeps weight out of the dynamic cases, so that the outcome depends on the types and flags
    // alone.
    a.useGravity = b.useGravity = false;
    b.detectCollisions = c.bDetects;
    world.CreateBody(a, glm::vec3(0.0f), kIdentity);
    world.CreateBody(b, glm::vec3(0.2f, 0.0f, 0.0f), kIdentity);
    world.Step(kDt);
    EXPECT_EQ(world.Events(), c.expected);
}

const BodyType S = BodyType::Static;
const BodyType K = BodyType::Kinematic;
const BodyType D = BodyType::Dynamic;

// Three rules can be read from the rows. A trigger reports a solid body as long as at least one of
// the two is not static; two triggers ignore each other even when both move; and two solid bodies
// report a collision when one is dynamic, but not for kinematic against static or kinematic
// against kinematic. Turning detectCollisions off on one side silences a pair that would otherwise
// report.
INSTANTIATE_TEST_SUITE_P(
    Cases, PairRules,
    ::testing::Values(PairCase{"StaticTriggerKinematic", S, true, K, false, true, {Enter(1, 2)}},
                      PairCase{"StaticTriggerDynamic", S, true, D, false, true, {Enter(1, 2)}},
                      PairCase{"KinematicTriggerStatic", K, true, S, false, true, {Enter(1, 2)}},
                      PairCase{"DynamicTriggerStatic", D, true, S, false, true, {Enter(1, 2)}},
                      PairCase{"TwoStaticBodies", S, true, S, false, true, {}},
                      PairCase{"TwoTriggers", S, true, K, true, true, {}},
                      PairCase{"TwoMovingTriggers", K, true, D, true, true, {}},
                      PairCase{"KinematicOnStatic", K, false, S, false, true, {}},
                      PairCase{"TwoKinematic", K, false, K, false, true, {}},
                      PairCase{"DynamicOnStatic", S, false, D, false, true, {Hit(1, 2)}},
                      PairCase{"DetectCollisionsOff", S, true, K, false, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsLayers, MatrixBlocksAndRestoresAPair) {
    PhysicsWorld world;
    world.SetLayerCollision(3, 5, false);
    // Set as (3, 5) and asked as (5, 3): the matrix is symmetric. The next two checks show that
    // blocking one pair leaves each layer's other pairs colliding, which is also their default.
    EXPECT_FALSE(world.LayersCollide(5, 3));
    EXPECT_TRUE(world.LayersCollide(3, 3));
    EXPECT_TRUE(world.LayersCollide(5, 4));

    BodyDesc gate = BoxDesc(glm::vec3(1.0f), BodyType::Static, true, 1);
    gate.layer = 3;
    BodyDesc runner = SphereDesc(0.5f, BodyType::Kinematic, false, 2);
    runner.layer = 5;
    // Both bodies sit at the origin and never move, so the matrix is the only thing that can
    // change the events from here on.
    world.CreateBody(gate, glm::vec3(0.0f), kIdentity);
    world.CreateBody(runner, glm::vec3(0.0f), kIdentity);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), IsEmpty());

    // Changed while the two overlap: the pair is found, then dropped again.
    world.SetLayerCollision(5, 3, true);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), ElementsAre(Enter(1, 2)));
    world.SetLayerCollision(3, 5, false);
    world.Step(kDt);
    // The shapes still overlap, yet the touch ends: losing permission to collide counts as an
    // exit, so a listener is not left waiting for one.
    EXPECT_THAT(world.Events(), ElementsAre(Exit(1, 2)));
}

// -----------------------------------------------------------------------------------------
// Event order and bodies leaving the world
// -----------------------------------------------------------------------------------------

TEST(PhysicsEvents, OrderedByKindThenCreation) {
    PhysicsWorld world;
    // Created in the order 30, 10, 20; a fourth trigger far away at x = 10.
    world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 30), glm::vec3(0.0f), kIdentity);
    // User ids are deliberately out of step with the creation order. Sorting by id would give 10,
    // 20, 30, while the expected order is 30, 10, 20.
    world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 10), glm::vec3(0.5f, 0, 0), kIdentity);
    world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 20), glm::vec3(-0.5f, 0, 0), kIdentity);
    world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 40), glm::vec3(10, 0, 0), kIdentity);
    const BodyId runner =
        world.CreateBody(SphereDesc(0.5f, K, false, 7), glm::vec3(0.0f), kIdentity);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), ElementsAre(Enter(30, 7), Enter(10, 7), Enter(20, 7)));

    world.SetPose(runner, glm::vec3(10, 0, 0), kIdentity);
    world.Step(kDt);
    // Trigger 40 was created last but its enter comes first, so the kind is compared before the
    // creation order. The three exits then follow in the order their triggers were created.
    EXPECT_THAT(world.Events(), ElementsAre(Enter(40, 7), Exit(30, 7), Exit(10, 7), Exit(20, 7)));
}

enum class Leave { DestroyOther, DisableOther, DisableTrigger, DestroyTrigger };

class LeavingTheWorld : public ::testing::TestWithParam<Leave> {};

TEST_P(LeavingTheWorld, ReportsTheExitOnTheNextStep) {
    PhysicsWorld world;
    // An empty brace gives a zero position, so the sphere starts at the centre of the gate.
    const BodyId gate = world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 1), {}, kIdentity);
    const BodyId runner = world.CreateBody(SphereDesc(0.5f, K, false, 2), {}, kIdentity);
    world.Step(kDt);
    world.Step(kDt);
    // The first step gives the enter and the second a stay, so each way of leaving starts from an
    // established touch.
    ASSERT_THAT(world.Events(), ElementsAre(Stay(1, 2)));

    const Leave how = GetParam();
    const BodyId gone = how == Leave::DestroyOther || how == Leave::DisableOther ? runner : gate;
    const bool destroy = how == Leave::DestroyOther || how == Leave::DestroyTrigger;
    if (destroy) {
        world.DestroyBody(gone);
    } else {
        world.SetEnabled(gone, false);
    }
    world.Step(kDt);
    // The exit still names both user ids, even when one of the bodies has been destroyed, so the
    // world has to keep the ids of a touch beyond the life of its bodies.
    EXPECT_THAT(world.Events(), ElementsAre(Exit(1, 2)));
    world.Step(kDt);
    EXPECT_THAT(world.Events(), IsEmpty());
    // Only a disabled body can come back, since a destroyed one no longer has a valid id. Its
    // return is a new touch: an enter, not a continued stay.
    if (!destroy) {
        world.SetEnabled(gone, true);
        world.Step(kDt);
        EXPECT_THAT(world.Events(), ElementsAre(Enter(1, 2)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LeavingTheWorld,
                         ::testing::Values(Leave::DestroyOther, Leave::DisableOther,
                                           Leave::DisableTrigger, Leave::DestroyTrigger));

TEST(PhysicsEvents, ResizedTriggerReachesABody) {
    PhysicsWorld world;
    const BodyId gate = world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 1), {}, kIdentity);
    world.CreateBody(SphereDesc(0.5f, K, false, 2), glm::vec3(2.0f, 0, 0), kIdentity);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), IsEmpty());
    // The gate's face moves from x = 1 to x = 2 and passes the sphere's near side at 1.5. Neither
    // body changes its pose, so the touch is found only if the new shape also updates the bounds
    // used to search for pairs.
    world.SetShape(gate, BoxDesc(glm::vec3(2.0f), S, true, 1));
    world.Step(kDt);
    EXPECT_THAT(world.Events(), ElementsAre(Enter(1, 2)));
}

// A level load files its resting bodies in the broadphase at once (FlushPendingBodies): a
// resting gate that moves later, and a body that rested and then moves, must pair as before.
struct AfterLoadCase {
    const char* name;
    bool moveGate;  // false: the runner moves onto the gate
    // With 0 the move comes right after the first step, and with 3 the world has had time to
    // settle; both must give the same events.
    int restSteps;  // steps with nothing moving before the move
};

class AfterLoad : public ::testing::TestWithParam<AfterLoadCase> {};

TEST_P(AfterLoad, AMoveOntoARestingGateEnters) {
    const AfterLoadCase& c = GetParam();
    PhysicsWorld world;
    std::vector<BodyId> gates;
    // Gate i has user id 100 + i and stands at x = 3i. The gates are 1 m wide with 2 m of space
    // between them, so the 0.8 m wide runner touches at most one while they stand in their row.
    for (int i = 0; i < 64; ++i) {  // enough gates for the broadphase trees to have depth
        gates.push_back(world.CreateBody(BoxDesc(glm::vec3(0.5f), S, true, 100 + i),
                                         glm::vec3(3.0f * static_cast<float>(i), 0, 0), kIdentity));
    }
    // Created inside gate 0: the first step reports it.
    const BodyId runner = world.CreateBody(SphereDesc(0.4f, K, false, 2), {}, kIdentity);
    // Called once all 65 bodies exist, so the gates and the runner are filed together, and the
    // overlap that was there from the start must still be reported by the first step.
    world.FlushPendingBodies();
    world.Step(kDt);
    ASSERT_THAT(world.Events(), ElementsAre(Enter(100, 2)));
    for (int i = 0; i < c.restSteps; ++i) {
        world.Step(kDt);
        ASSERT_THAT(world.Events(), ElementsAre(Stay(100, 2))) << "rest step " << i;
    }

    if (c.moveGate) {
        // Gate 40 leaves x = 120 and now spans -0.2 to 0.8, over the runner at the origin. Gate 0
        // still holds the runner too, so the new enter is joined by a stay. Setting the pose of a
        // static body must therefore refresh its place in the pair search.
        world.SetPose(gates[40], glm::vec3(0.3f, 0, 0), kIdentity);
        world.Step(kDt);
        EXPECT_THAT(world.Events(), ElementsAre(Enter(140, 2), Stay(100, 2)));
    } else {
        // x = 120 is the centre of gate 40 (3 * 40), so one step reports both the arrival there
        // and the departure from gate 0.
        world.SetPose(runner, glm::vec3(120.0f, 0, 0), kIdentity);
        world.Step(kDt);
        EXPECT_THAT(world.Events(), ElementsAre(Enter(140, 2), Exit(100, 2)));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterLoad,
                         ::testing::Values(AfterLoadCase{"RunnerMovesAtOnce", false, 0},
                                           AfterLoadCase{"RunnerMovesAfterResting", false, 3},
                                           AfterLoadCase{"GateMovesAtOnce", true, 0},
                                           AfterLoadCase{"GateMovesAfterResting", true, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// -----------------------------------------------------------------------------------------
// Dynamic bodies
// -----------------------------------------------------------------------------------------

struct DropCase {
    const char* name;
    float gap;  // m between the sphere and the ground at the start
};

class Landing : public ::testing::TestWithParam<DropCase> {};

TEST_P(Landing, SphereRestsOnGroundWithOneCollision) {
    PhysicsWorld world;
    // Ground top at y = 0; a trigger volume around where the sphere comes to rest.
    world.CreateBody(BoxDesc({10, 0.5f, 10}, S, false, 1), glm::vec3(0, -0.5f, 0), kIdentity);
    // Spans y from -0.5 to 1.5. The sphere comes to rest with its centre at 0.5, the middle of
    // this volume; the drop from 2.5 m starts above it, the other two cases inside it.
    world.CreateBody(BoxDesc({1, 1, 1}, S, true, 3), glm::vec3(0, 0.5f, 0), kIdentity);
    const BodyId sphere = world.CreateBody(SphereDesc(0.5f, D, false, 2),
                                           glm::vec3(0, 0.5f + GetParam().gap, 0), kIdentity);

    int collisions = 0;
    std::vector<ContactEvent> lastStep;
    for (int step = 0; step < 250; ++step) {  // 5 s: falls, settles, falls asleep
        world.Step(kDt);
        for (const ContactEvent& e : world.Events()) {
            if (e.kind == ContactKind::CollisionEnter) {
                ++collisions;
                // The only solid contact is with the ground. Passing into the trigger must not
                // count as a collision.
                EXPECT_EQ(e, Hit(1, 2));
            }
        }
        lastStep = world.Events();
    }
    // A bounce, or a contact that is lost and found again while the sphere settles, would raise
    // this above one.
    EXPECT_EQ(collisions, 1);
    EXPECT_NEAR(world.GetPose(sphere).position.y, 0.5f, 0.01f);
    EXPECT_NEAR(glm::length(world.GetLinearVelocity(sphere)), 0.0f, 1e-3f);
    // Asleep, and still reported inside the trigger it rests in.
    EXPECT_TRUE(world.IsSleeping(sphere));
    // This is the complete list for the last step. The sphere still lies on the ground, but that
    // adds nothing: a solid contact is reported when it begins and has no stay event.
    EXPECT_THAT(lastStep, ElementsAre(Stay(3, 2)));
}

// The solver stops a slow body at a gap of about zero without it ever sinking in: the soft
// cases catch a contact test that insists on penetration.
INSTANTIATE_TEST_SUITE_P(Cases, Landing,
                         ::testing::Values(DropCase{"DroppedFromThreeMetres", 2.5f},
                                           DropCase{"PlacedOnTheGround", 0.0f},
                                           DropCase{"SoftLanding", 0.003f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ForceCase {
    const char* name;
    ForceMode mode;
    bool torque;
    glm::vec3 input;
    glm::vec3 expected;  // velocity (m/s) or angular velocity (rad/s) after one step
};

class Forces : public ::testing::TestWithParam<ForceCase> {};

// Mass 2 kg sphere of radius 0.5 m: inertia 2/5 m r² = 0.2 kg·m², no gravity.
TEST_P(Forces, OneStepOnATwoKilogramSphere) {
    const ForceCase& c = GetParam();
    PhysicsWorld world;
    BodyDesc d = SphereDesc(0.5f, D, false, 1);
    d.mass = 2.0f;
    d.useGravity = false;
    const BodyId body = world.CreateBody(d, {}, kIdentity);
    // The same flag selects which call is made and, in the lambda below, which velocity is read
    // back.
    if (c.torque) {
        world.AddTorque(body, c.input, c.mode);
    } else {
        world.AddForce(body, c.input, c.mode);
    }
    world.Step(kDt);
    const auto velocity = [&] {
        return c.torque ? world.GetAngularVelocity(body) : world.GetLinearVelocity(body);
    };
    EXPECT_NEAR(velocity().x, c.expected.x, 1e-4f);
    EXPECT_NEAR(velocity().y, c.expected.y, 1e-4f);
    EXPECT_NEAR(velocity().z, c.expected.z, 1e-4f);
    // Continuous modes last one step only.
    world.Step(kDt);
    // No force is applied before this second step, so the velocity must stay as it was. If the
    // Force case carried on, it would read 0.08 instead of 0.04. Noticeable damping would fail
    // this as well.
    EXPECT_NEAR(glm::length(velocity() - c.expected), 0.0f, 1e-4f);
}

// Impulse divides by the mass, VelocityChange applies the input as it is, Force divides by the
// mass and multiplies by the step time, and Acceleration only multiplies by the step time. An
// input of 4 on 2 kg thus gives 2, 4, 0.04 and 0.08 m/s. Torques work the same way with the
// inertia in place of the mass: an impulse of 0.4 over 0.2 gives 2 rad/s.
INSTANTIATE_TEST_SUITE_P(
    Cases, Forces,
    ::testing::Values(
        ForceCase{"Impulse", ForceMode::Impulse, false, {4, 0, 0}, {2, 0, 0}},
        ForceCase{"VelocityChange", ForceMode::VelocityChange, false, {4, 0, 0}, {4, 0, 0}},
        ForceCase{"Force", ForceMode::Force, false, {0, 0, 4}, {0, 0, 4 / 2.0f * kDt}},
        ForceCase{"Acceleration", ForceMode::Acceleration, false, {0, 0, 4}, {0, 0, 4 * kDt}},
        ForceCase{"TorqueImpulse", ForceMode::Impulse, true, {0, 0.4f, 0}, {0, 2, 0}},
        ForceCase{
            "TorqueVelocityChange", ForceMode::VelocityChange, true, {0, 0.4f, 0}, {0, 0.4f, 0}},
        ForceCase{"Torque", ForceMode::Force, true, {0.4f, 0, 0}, {0.4f / 0.2f * kDt, 0, 0}},
        ForceCase{"AngularAcceleration",
                  ForceMode::Acceleration,
                  true,
                  {0.4f, 0, 0},
                  {0.4f * kDt, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicsKinematic, MovePositionCarriesVelocitySetPoseDoesNot) {
    PhysicsWorld world;
    const BodyId body = world.CreateBody(SphereDesc(0.5f, K, false, 1), {}, kIdentity);
    world.MovePosition(body, glm::vec3(0.1f, 0, 0));
    world.Step(kDt);
    EXPECT_NEAR(world.GetPose(body).position.x, 0.1f, 1e-6f);
    // The velocity is the distance moved over the step time: 0.1 / 0.02 = 5 m/s.
    EXPECT_NEAR(world.GetLinearVelocity(body).x, 0.1f / kDt, 1e-3f);

    world.SetPose(body, glm::vec3(5, 0, 0), kIdentity);
    world.Step(kDt);
    EXPECT_NEAR(world.GetPose(body).position.x, 5.0f, 1e-6f);
    // The jump of 4.9 m would read as 245 m/s if it were treated as motion. SetPose is a teleport,
    // and it also leaves nothing of the earlier 5 m/s.
    EXPECT_NEAR(world.GetLinearVelocity(body).x, 0.0f, 1e-6f);
}

// -----------------------------------------------------------------------------------------
// Ray casts and shape geometry
// -----------------------------------------------------------------------------------------

class PhysicsRaycast : public ::testing::Test {
  protected:
    // Along +X from the origin: trigger (id 1) at 3, solid (id 2) at 5, solid on layer 2
    // (id 3) at 10. Unit cubes.
    void SetUp() override {
        // The near faces are half a metre before the centres, so a ray from the origin meets them
        // at 2.5, 4.5 and 9.5.
        world.CreateBody(BoxDesc(glm::vec3(0.5f), S, true, 1), glm::vec3(3, 0, 0), kIdentity);
        world.CreateBody(BoxDesc(glm::vec3(0.5f), S, false, 2), glm::vec3(5, 0, 0), kIdentity);
        BodyDesc far = BoxDesc(glm::vec3(0.5f), S, false, 3);
        far.layer = 2;
        world.CreateBody(far, glm::vec3(10, 0, 0), kIdentity);
    }
    PhysicsWorld world;
};

struct RayCase {
    const char* name;
    glm::vec3 origin;
    float maxDistance;
    uint32_t mask;
    bool triggers;
    uint64_t expectedId;  // 0: no hit
    float expectedDistance;
};

// The fixture is a plain Test, so TEST_F can use the scene directly; adding the parameter
// interface here lets the table reuse the same three cubes.
class RaycastCases : public PhysicsRaycast, public ::testing::WithParamInterface<RayCase> {};

TEST_P(RaycastCases, ClosestHit) {
    const RayCase& c = GetParam();
    // A direction that is not unit length must not change distances.
    const auto hit = world.Raycast(c.origin, glm::vec3(2, 0, 0), c.maxDistance, c.mask, c.triggers);
    if (c.expectedId == 0) {
        EXPECT_FALSE(hit.has_value());
        return;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->userId, c.expectedId);
    EXPECT_NEAR(hit->distance, c.expectedDistance, 1e-3f);
    // Adding the distance to x is enough because the ray runs along +X. The normal below points
    // back toward the ray's start.
    EXPECT_NEAR(hit->point.x, c.origin.x + c.expectedDistance, 1e-3f);
    EXPECT_NEAR(hit->normal.x, -1.0f, 1e-3f);
    EXPECT_EQ(world.GetUserId(hit->body), c.expectedId);
}

const glm::vec3 kOrigin(0.0f);

// Bit n of the mask stands for layer n, so 1u << 2 leaves only the far cube and hides the trigger
// even though triggers are on. StartsInsideASolid begins at the centre of cube 2, which is not
// reported; the next hit is cube 3, 9.5 - 5 = 4.5 away.
INSTANTIATE_TEST_SUITE_P(
    Cases, RaycastCases,
    ::testing::Values(RayCase{"NearestSolid", kOrigin, 100, kAllLayers, false, 2, 4.5f},
                      RayCase{"TriggersOn", kOrigin, 100, kAllLayers, true, 1, 2.5f},
                      RayCase{"ShortOfTheSolid", kOrigin, 4.4f, kAllLayers, false, 0, 0},
                      RayCase{"JustReaches", kOrigin, 4.6f, kAllLayers, false, 2, 4.5f},
                      RayCase{"MaskSkipsLayer0", kOrigin, 100, 1u << 2, true, 3, 9.5f},
                      RayCase{"EmptyMask", kOrigin, 100, 0, true, 0, 0},
                      RayCase{"ZeroLength", kOrigin, 0, kAllLayers, true, 0, 0},
                      RayCase{"StartsInsideASolid", {5, 0, 0}, 100, kAllLayers, false, 3, 4.5f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PhysicsRaycast, AllHitsNearestFirst) {
    std::vector<RaycastHit> hits(7);  // stale content is replaced
    EXPECT_EQ(world.RaycastAll(kOrigin, glm::vec3(1, 0, 0), 100, kAllLayers, true, hits), 3u);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].userId, 1u);
    EXPECT_EQ(hits[1].userId, 2u);
    EXPECT_EQ(hits[2].userId, 3u);
    EXPECT_NEAR(hits[2].distance, 9.5f, 1e-3f);

    // Two filters act at once: the trigger at 2.5 is left out by the flag and the far cube at 9.5
    // by the length, which leaves the solid at 4.5. The vector still holds the three earlier hits
    // and is passed in as it is.
    EXPECT_EQ(world.RaycastAll(kOrigin, glm::vec3(1, 0, 0), 7, kAllLayers, false, hits), 1u);
    EXPECT_EQ(hits[0].userId, 2u);
}

struct ShapeCase {
    const char* name;
    BodyDesc desc;
    glm::quat rotation;
    glm::vec3 rayOrigin;
    glm::vec3 rayDirection;
    float expectedDistance;
};

// Takes the fields of all three shapes; a case passes zeros for those its shape doesn't use. Body
// type and mass keep their defaults.
BodyDesc Shaped(ShapeKind kind, glm::vec3 he, float r, float h, int axis, glm::vec3 center,
                glm::vec3 scale) {
    BodyDesc d;
    d.shape = kind;
    d.halfExtents = he;
    d.radius = r;
    d.height = h;
    d.capsuleAxis = axis;
    d.center = center;
    d.scale = scale;
    d.userId = 9;
    return d;
}

class ShapeGeometry : public ::testing::TestWithParam<ShapeCase> {};

// Bodies at the origin; a ray from outside measures where the surface really is.
TEST_P(ShapeGeometry, SurfaceWhereTheDescriptionPutsIt) {
    const ShapeCase& c = GetParam();
    PhysicsWorld world;
    const BodyId id = world.CreateBody(c.desc, glm::vec3(0.0f), c.rotation);
    const auto hit = world.Raycast(c.rayOrigin, c.rayDirection, 100);
    ASSERT_TRUE(hit.has_value());
    EXPECT_NEAR(hit->distance, c.expectedDistance, 2e-3f);
    // The pose reads back as the origin, not the shape's centre.
    EXPECT_NEAR(glm::length(world.GetPose(id).position), 0.0f, 1e-5f);
}

const glm::quat kQuarterTurnZ = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 0, 1));
constexpr ShapeKind kBox = ShapeKind::Box;
constexpr ShapeKind kSphere = ShapeKind::Sphere;
constexpr ShapeKind kCapsule = ShapeKind::Capsule;

// Distances run from the ray's start to the surface. For CapsuleAlongX the full length 3 puts the
// tip at x = -1.5, so the ray from -5 travels 3.5; if the caps were added on top, it would travel
// only 3. CapsuleAlongXSide comes down at x = 1, where the straight part ends, and meets the side
// at 0.5. In CapsuleAlongZScaled the length doubles to 6, so the tip is at -3 and the distance is
// 7.
INSTANTIATE_TEST_SUITE_P(Cases, ShapeGeometry,
                         ::testing::Values(
                             // Scaled box: half height 0.5 * 2 = 1, top at y = 1.
                             ShapeCase{"BoxScaled",
                                       Shaped(kBox, {0.5f, 0.5f, 0.5f}, 0, 0, 1, {}, {1, 2, 1}),
                                       kIdentity,
                                       {0, 10, 0},
                                       {0, -1, 0},
                                       9},
                             // Centre (0, 2, 0) scaled by 2 and turned a quarter about Z: the cube
                             // (half size 1) sits at (-4, 0, 0).
                             ShapeCase{
                                 "BoxOffsetRotated",
                                 Shaped(kBox, {0.5f, 0.5f, 0.5f}, 0, 0, 1, {0, 2, 0}, {2, 2, 2}),
                                 kQuarterTurnZ,
                                 {-4, 10, 0},
                                 {0, -1, 0},
                                 9},
                             // A sphere takes the largest scale component: radius 0.5 * 3.
                             ShapeCase{"SphereUnevenScale",
                                       Shaped(kSphere, {}, 0.5f, 0, 1, {}, {1, 3, 1}),
                                       kIdentity,
                                       {10, 0, 0},
                                       {-1, 0, 0},
                                       8.5f},
                             // Height is the full length including the caps.
                             ShapeCase{"CapsuleAlongX",
                                       Shaped(kCapsule, {}, 0.5f, 3, 0, {}, {1, 1, 1}),
                                       kIdentity,
                                       {-5, 0, 0},
                                       {1, 0, 0},
                                       3.5f},
                             ShapeCase{"CapsuleAlongXSide",
                                       Shaped(kCapsule, {}, 0.5f, 3, 0, {}, {1, 1, 1}),
                                       kIdentity,
                                       {1, 5, 0},
                                       {0, -1, 0},
                                       4.5f},
                             ShapeCase{"CapsuleAlongZScaled",
                                       Shaped(kCapsule, {}, 0.5f, 3, 2, {}, {1, 1, 2}),
                                       kIdentity,
                                       {0, 0, -10},
                                       {0, 0, 1},
                                       7},
                             // Shorter than its two caps: a sphere of the radius.
                             ShapeCase{"CapsuleShorterThanCaps",
                                       Shaped(kCapsule, {}, 0.5f, 0.2f, 1, {}, {1, 1, 1}),
                                       kIdentity,
                                       {0, 5, 0},
                                       {0, -1, 0},
                                       4.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

// A trigger counts a body only while the shapes overlap. Bullet's narrow phase also reports
// points up to 2 cm apart; those must neither enter nor keep a touch. Each pair of shapes takes
// its own narrow phase (sphere-box, box-box, the general convex one for a capsule).
struct GapCase {
    const char* name;
    BodyDesc runner;
    // Half the width along X: the radius for the sphere, the half extent for the box, and half of
    // the full length 1.6 for the capsule lying along X.
    float reach;  // from the runner's centre to its face toward the trigger, m
};

class TriggerGap : public ::testing::TestWithParam<GapCase> {};

TEST_P(TriggerGap, ACentimetreApartIsNoTouchACentimetreInIs) {
    const GapCase& c = GetParam();
    PhysicsWorld world;
    world.CreateBody(BoxDesc(glm::vec3(1.0f), S, true, 1), {}, kIdentity);
    BodyDesc runner = c.runner;
    // Both are set again on the copy because Shaped leaves the type at its default and gives user
    // id 9, while the expected events name body 2.
    runner.type = K;
    runner.userId = 2;
    // The trigger's face is at x = 1, so this puts the runner's near side exactly gap away from
    // it. For the sphere, 0.01 gives a centre at 1.51 and -0.01 gives 1.49, one centimetre inside.
    const auto at = [&](float gap) { return glm::vec3(1.0f + c.reach + gap, 0, 0); };
    const BodyId id = world.CreateBody(runner, at(0.01f), kIdentity);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), IsEmpty());
    world.SetPose(id, at(-0.01f), kIdentity);
    world.Step(kDt);
    EXPECT_THAT(world.Events(), ElementsAre(Enter(1, 2)));
    world.SetPose(id, at(0.01f), kIdentity);
    world.Step(kDt);
    // The same position that did not start a touch must also end one, so entering and leaving use
    // the same limit.
    EXPECT_THAT(world.Events(), ElementsAre(Exit(1, 2)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerGap,
    ::testing::Values(GapCase{"Sphere", SphereDesc(0.5f, K, false, 2), 0.5f},
                      GapCase{"Box", BoxDesc(glm::vec3(0.5f), K, false, 2), 0.5f},
                      GapCase{"CapsuleAlongX",
                              Shaped(ShapeKind::Capsule, {}, 0.3f, 1.6f, 0, {}, {1, 1, 1}), 0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

// -----------------------------------------------------------------------------------------
// Checked ids
// -----------------------------------------------------------------------------------------

TEST(PhysicsIds, DestroyedIdIsIgnoredEverywhere) {
    PhysicsWorld world;
    const BodyId old = world.CreateBody(SphereDesc(0.5f, D, false, 1), {}, kIdentity);
    world.DestroyBody(old);
    // Reuses the slot; the old id must not reach it.
    const BodyId fresh =
        world.CreateBody(SphereDesc(0.5f, D, false, 2), glm::vec3(1, 2, 3), kIdentity);
    // The test depends on this: with the slot shared, the index alone can't tell the two ids
    // apart, and a call that looked only at the index would change the new body.
    EXPECT_EQ(fresh.index, old.index);

    // Three kinds of dead id: one whose slot now holds another body, a default one, and one whose
    // index lies far beyond the single slot in use. Changes through them do nothing, and reads
    // give zero.
    for (BodyId id : {old, BodyId{}, BodyId{999, 1}}) {
        world.SetPose(id, glm::vec3(50.0f), kIdentity);
        world.MovePosition(id, glm::vec3(60.0f));
        world.SetLinearVelocity(id, glm::vec3(5.0f));
        world.AddForce(id, glm::vec3(100.0f), ForceMode::Impulse);
        world.SetEnabled(id, false);
        world.SetShape(id, BoxDesc(glm::vec3(9.0f), S, true, 5));
        world.SetBodyType(id, BodyType::Static);
        world.SetLayer(id, 4);
        world.DestroyBody(id);
        EXPECT_FALSE(world.IsValid(id));
        EXPECT_EQ(world.GetUserId(id), 0u);
        EXPECT_EQ(world.GetPose(id).position, glm::vec3(0.0f));
        EXPECT_EQ(world.GetLinearVelocity(id), glm::vec3(0.0f));
    }
    EXPECT_TRUE(world.IsValid(fresh));
    EXPECT_TRUE(world.IsEnabled(fresh));
    // Destroying through a dead id must not lower the count either. No step is run in this test,
    // so all values read from the new body should be exactly those it was created with.
    EXPECT_EQ(world.BodyCount(), 1u);
    const BodyDesc desc = world.GetDesc(fresh);
    EXPECT_EQ(desc.type, BodyType::Dynamic);
    EXPECT_EQ(desc.layer, 0);
    EXPECT_EQ(world.GetPose(fresh).position, glm::vec3(1, 2, 3));
    EXPECT_EQ(world.GetLinearVelocity(fresh), glm::vec3(0.0f));
}

TEST(PhysicsIds, BadDescriptionIsRepairedNotFatal) {
    PhysicsWorld world;
    BodyDesc d = SphereDesc(-2.0f, D, false, 1);  // a negative radius reads as its size
    d.mass = 0.0f;
    // Layer masks have 32 bits, so 40 has no bit of its own; the description falls back to layer
    // 0.
    d.layer = 40;
    d.scale = glm::vec3(NAN);
    // A quaternion of length zero can't be normalised, since that would divide by zero. The pose
    // must read back as no rotation instead.
    const BodyId id = world.CreateBody(d, glm::vec3(0, 5, 0), glm::quat(0, 0, 0, 0));
    ASSERT_TRUE(world.IsValid(id));
    const BodyDesc got = world.GetDesc(id);
    EXPECT_EQ(got.layer, 0);
    EXPECT_EQ(got.mass, 1.0f);
    EXPECT_EQ(got.radius, 2.0f);
    EXPECT_EQ(got.scale, glm::vec3(1.0f));
    const Pose pose = world.GetPose(id);
    EXPECT_NEAR(pose.rotation.w, 1.0f, 1e-6f);
    // Bullet treats a mass of zero as an immovable body, so falling shows that the repaired mass
    // and type reached the simulation and not just the stored description.
    world.Step(kDt);  // falls under gravity like any body
    EXPECT_LT(world.GetPose(id).position.y, 5.0f);
}

}  // namespace
}  // namespace em
