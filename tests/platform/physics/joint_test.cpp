#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/joint.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr float kRadToDeg = 180.0f / 3.14159265f;

PhysicsWorld& World() {
    return Physics::System().World();
}

GameObject* Floor() {
    GameObject* floor = GameObject::Create("floor");
    floor->GetTransform().SetPosition({0, -0.5f, 0});
    auto* box = floor->AddComponent<BoxCollider>();
    box->size = {40, 1, 40};
    box->RefreshShape();
    return floor;
}

// A capsule lying along X, `length` long, centred at `position`.
GameObject* Capsule(const char* name, glm::vec3 position, float length) {
    GameObject* o = GameObject::Create(name);
    o->GetTransform().SetPosition(position);
    auto* c = o->AddComponent<CapsuleCollider>();
    c->radius = 0.12f;
    c->height = length;
    c->direction = 0;
    c->RefreshShape();
    o->AddComponent<Rigidbody>();
    return o;
}

template <class J>
J* Join(GameObject* from, GameObject* to, glm::vec3 anchor, glm::vec3 axis) {
    auto* j = from->AddComponent<J>();
    j->anchor = anchor;
    j->axis = axis;
    j->connectedBody = to->GetComponent<Rigidbody>();
    // Fields set after enable: make the joint again with them.
    j->OnDisable();
    j->OnEnable();
    return j;
}

// The anchor point as body A carries it and as body B carries it, in world space.
struct AnchorGap {
    float Measure(GameObject* a, glm::vec3 localA, GameObject* b, glm::vec3 localB) const {
        const Transform& ta = a->GetTransform();
        const Transform& tb = b->GetTransform();
        return glm::length((ta.Position() + ta.Rotation() * localA) -
                           (tb.Position() + tb.Rotation() * localB));
    }
};

// Three 0.6 m capsules end to end, dropped from 2 m with their ends kicked apart (without
// joints they would fly off in opposite directions). Every kind of joint must keep the
// neighbours' shared anchor together through the fall, the landing and the settling.
struct ChainCase {
    const char* name;
    int kind;  // 0 cone-twist, 1 hinge, 2 fixed
};

class JointChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(JointChain, HoldsTogetherThroughFallAndLanding) {
    Engine engine;
    Floor();
    const float len = 0.6f;
    GameObject* a = Capsule("a", {-len, 2, 0}, len);
    GameObject* b = Capsule("b", {0, 2, 0}, len);
    GameObject* c = Capsule("c", {len, 2, 0}, len);
    const glm::vec3 left{-len / 2, 0, 0};
    const glm::vec3 right{len / 2, 0, 0};
    Joint* j1 = nullptr;
    Joint* j2 = nullptr;
    switch (GetParam().kind) {
        case 0: {
            auto* k1 = Join<ConeTwistJoint>(b, a, left, {1, 0, 0});
            auto* k2 = Join<ConeTwistJoint>(b, c, right, {1, 0, 0});
            j1 = k1;
            j2 = k2;
            break;
        }
        case 1:
            j1 = Join<HingeJoint>(b, a, left, {0, 0, 1});
            j2 = Join<HingeJoint>(b, c, right, {0, 0, 1});
            break;
        default:
            j1 = Join<FixedJoint>(b, a, left, {1, 0, 0});
            j2 = Join<FixedJoint>(b, c, right, {1, 0, 0});
            break;
    }
    ASSERT_TRUE(j1->IsConnected());
    ASSERT_TRUE(j2->IsConnected());
    a->GetComponent<Rigidbody>()->SetVelocity({-3, 2, 3});
    c->GetComponent<Rigidbody>()->SetVelocity({3, 2, -3});

    float worstGap = 0.0f;
    float worstSpan = 0.0f;
    for (int i = 0; i < 240; ++i) {
        engine.RunFrame(kFrame);
        worstGap = std::max(worstGap, AnchorGap{}.Measure(b, left, a, right));
        worstGap = std::max(worstGap, AnchorGap{}.Measure(b, right, c, left));
        const glm::vec3 pb = b->GetTransform().Position();
        worstSpan = std::max(worstSpan, glm::length(a->GetTransform().Position() - pb));
        worstSpan = std::max(worstSpan, glm::length(c->GetTransform().Position() - pb));
    }
    EXPECT_LT(worstGap, 0.05f) << GetParam().name;
    EXPECT_LT(worstSpan, len + 0.05f) << GetParam().name;
    // It really fell and landed (resting on the floor, capsule radius 0.12).
    EXPECT_LT(b->GetTransform().Position().y, 0.5f);
    EXPECT_GT(b->GetTransform().Position().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Kinds, JointChain,
                         ::testing::Values(ChainCase{"ConeTwist", 0}, ChainCase{"Hinge", 1},
                                           ChainCase{"Fixed", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Angle (degrees) of a bar's length axis (+X) in the XY plane.
float BarAngle(const GameObject* bar) {
    const glm::vec3 d = bar->GetTransform().Rotation() * glm::vec3(1, 0, 0);
    return std::atan2(d.y, d.x) * kRadToDeg;
}

// A horizontal bar hinged at its left end to a fixed post, turning about +Z. Gravity swings
// its free end down, which is a negative turn about +Z: with lowAngle -30 it stops there (a
// limit applied with the wrong sign would let it fall to the other one, and no limit would let
// it hang straight down at -90).
TEST(HingeJoint, SwingingBarStaysWithinItsLimits) {
    Engine engine;
    GameObject* post = GameObject::Create("post");
    post->GetTransform().SetPosition({0, 3, 0});
    post->AddComponent<BoxCollider>()->size = glm::vec3(0.1f);
    post->GetComponent<BoxCollider>()->RefreshShape();
    GameObject* bar = Capsule("bar", {0.5f, 3, 0}, 1.0f);
    auto* hinge = bar->AddComponent<HingeJoint>();
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 0, 1};
    hinge->lowAngle = -30;
    hinge->highAngle = 60;
    hinge->connectedBody = post->AddComponent<Rigidbody>();
    post->GetComponent<Rigidbody>()->SetKinematic(true);
    hinge->OnDisable();
    hinge->OnEnable();
    ASSERT_TRUE(hinge->IsConnected());

    float lowest = 0.0f;
    float highest = 0.0f;
    for (int i = 0; i < 180; ++i) {
        engine.RunFrame(kFrame);
        lowest = std::min(lowest, BarAngle(bar));
        highest = std::max(highest, BarAngle(bar));
        const Transform& t = bar->GetTransform();
        ASSERT_LT(
            glm::length(t.Position() + t.Rotation() * glm::vec3(-0.5f, 0, 0) - glm::vec3(0, 3, 0)),
            0.05f)
            << "the bar came off its hinge at frame " << i;
    }
    EXPECT_GT(lowest, -36.0f);  // the limit gives a few degrees at the impact
    EXPECT_LT(lowest, -25.0f);  // it swung all the way to the low limit
    EXPECT_LT(highest, 5.0f);
    EXPECT_NEAR(BarAngle(bar), -30.0f, 3.0f);
}

// A joint lives only while both of its bodies do: destroying the connected object takes the
// joint with it (no constraint is left on a freed body), disabling the joint takes it out, and
// a joint whose connected body joins later is made at the next physics step.
TEST(Joint, LivesOnlyWhileBothBodiesDo) {
    Engine engine;
    GameObject* a = Capsule("a", {0, 2, 0}, 0.6f);
    auto* joint = a->AddComponent<ConeTwistJoint>();
    joint->anchor = {0.3f, 0, 0};
    engine.RunFrame(kFrame);
    EXPECT_FALSE(joint->IsConnected());  // no connected body yet

    GameObject* b = Capsule("b", {0.6f, 2, 0}, 0.6f);
    joint->connectedBody = b->GetComponent<Rigidbody>();
    engine.RunFrame(kFrame);
    EXPECT_TRUE(joint->IsConnected());
    EXPECT_EQ(World().JointCount(), 1u);

    joint->SetEnabled(false);
    EXPECT_EQ(World().JointCount(), 0u);
    joint->SetEnabled(true);
    EXPECT_EQ(World().JointCount(), 1u);

    Destroy(b);
    for (int i = 0; i < 30; ++i)
        engine.RunFrame(kFrame);  // steps after the body went: nothing refers to it
    EXPECT_EQ(World().JointCount(), 0u);
    EXPECT_FALSE(joint->IsConnected());

    // The object carrying the joint going first is just as safe.
    GameObject* c = Capsule("c", {0.6f, 2, 0}, 0.6f);
    joint->connectedBody = c->GetComponent<Rigidbody>();
    engine.RunFrame(kFrame);
    EXPECT_EQ(World().JointCount(), 1u);
    Destroy(a);
    for (int i = 0; i < 5; ++i)
        engine.RunFrame(kFrame);
    EXPECT_EQ(World().JointCount(), 0u);
}

// A joint between two kinematic bodies (a ragdoll while its character runs) waits; it acts as
// soon as the bodies turn dynamic, holding them together from the pose they had.
TEST(Joint, WaitsWhileKinematicAndHoldsOnceDynamic) {
    Engine engine;
    GameObject* a = Capsule("a", {0, 2, 0}, 0.6f);
    GameObject* b = Capsule("b", {0.6f, 2, 0}, 0.6f);
    a->GetComponent<Rigidbody>()->SetKinematic(true);
    b->GetComponent<Rigidbody>()->SetKinematic(true);
    auto* joint = Join<ConeTwistJoint>(a, b, {0.3f, 0, 0}, {1, 0, 0});
    ASSERT_TRUE(joint->IsConnected());
    for (int i = 0; i < 10; ++i) {
        a->GetTransform().Translate({0, 0, 0.1f});
        b->GetTransform().Translate({0, 0, 0.1f});
        engine.RunFrame(kFrame);
    }
    a->GetComponent<Rigidbody>()->SetKinematic(false);
    b->GetComponent<Rigidbody>()->SetKinematic(false);
    b->GetComponent<Rigidbody>()->SetVelocity({4, 0, 0});
    float worst = 0.0f;
    for (int i = 0; i < 60; ++i) {
        engine.RunFrame(kFrame);
        worst = std::max(worst, AnchorGap{}.Measure(a, {0.3f, 0, 0}, b, {-0.3f, 0, 0}));
    }
    EXPECT_TRUE(World().IsJointActive(joint->Id()));
    EXPECT_LT(worst, 0.05f);
}

// Joints the world refuses: each is reported and leaves no joint behind.
TEST(PhysicsWorldJoints, RefusesBadJoints) {
    PhysicsWorld world;
    BodyDesc dyn;
    dyn.type = BodyType::Dynamic;
    const BodyId a = world.CreateBody(dyn, {0, 0, 0}, glm::quat(1, 0, 0, 0));
    const BodyId b = world.CreateBody(dyn, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    BodyId gone = world.CreateBody(dyn, {2, 0, 0}, glm::quat(1, 0, 0, 0));
    world.DestroyBody(gone);
    struct Case {
        const char* what;
        JointDesc desc;
    };
    JointDesc base;
    base.bodyA = a;
    base.bodyB = b;
    std::vector<Case> cases;
    cases.push_back({"destroyed body", base});
    cases.back().desc.bodyB = gone;
    cases.push_back({"absent body", base});
    cases.back().desc.bodyA = BodyId{};
    cases.push_back({"body to itself", base});
    cases.back().desc.bodyB = a;
    cases.push_back({"non-finite anchor", base});
    cases.back().desc.anchor.x = NAN;
    cases.push_back({"non-finite limit", base});
    cases.back().desc.kind = JointKind::Hinge;
    cases.back().desc.highAngle = INFINITY;
    for (const Case& c : cases) {
        const JointId id = world.CreateJoint(c.desc);
        EXPECT_FALSE(world.IsValid(id)) << c.what;
    }
    EXPECT_EQ(world.JointCount(), 0u);
    // A good one still works, and a stale id never names a later joint in the same slot.
    const JointId first = world.CreateJoint(base);
    ASSERT_TRUE(world.IsValid(first));
    world.DestroyJoint(first);
    const JointId second = world.CreateJoint(base);
    EXPECT_TRUE(world.IsValid(second));
    EXPECT_FALSE(world.IsValid(first));
    world.Step(1.0f / 60.0f);
    EXPECT_TRUE(world.IsJointActive(second));
}

}  // namespace
}  // namespace em
