/*
 * Exercises small stateless helpers for numbers, layer masks, vectors, transforms, physics hits,
 * lists, renderers and events, mostly through tables of inputs and expected results. The emphasis
 * is on edges: empty input, equal bounds, null entries, coinciding positions and shift counts
 * outside 0 to 31. Tests that need game objects share a fixture holding an engine. The last test
 * differs in that it follows a sequence across frames and counts the subscriptions it holds.
 */
#include "utils/extensions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundations/bank_test_util.h"
#include "foundations/foundations_types.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "platform/render/renderers.h"

namespace em {
namespace {

TEST(MathExtensions, RemapClampsAndSurvivesAnEmptyRange) {
    struct Case {
        float input, oldLow, oldHigh, newLow, newHigh, expected;
    };
    // With input 5 in [0, 10] the fraction is 0.5, giving 150 in [100, 200]; 15 and -5 are clamped
    // to 200 and 100. Equal old bounds and NaN both give the new low. Reversed ranges work as
    // well: 5 in [10, 0] is (5 - 10) / (0 - 10) = 0.5, and halfway from 1 to -1 is 0.
    const Case cases[] = {
        {15, 0, 10, 100, 200, 200},  {5, 0, 10, 100, 200, 150}, {5, 3, 3, 100, 200, 100},
        {-5, 0, 10, 100, 200, 100},  {5, 10, 0, 0, 1, 0.5f},    {5, 0, 10, 1, -1, 0},
        {NAN, 0, 10, 100, 200, 100},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(MathExtensions::Remap(c.input, c.oldLow, c.oldHigh, c.newLow, c.newHigh),
                        c.expected)
            << c.input << " from [" << c.oldLow << ", " << c.oldHigh << "]";
}

TEST(LayerMaskExtensions, HasLayerWrapsTheShiftCount) {
    struct Case {
        uint32_t mask;
        int layer;
        bool expected;
    };
    // The layer counts modulo 32, so 33 and -31 both mean bit 1, 63 means bit 31 and 32 means bit
    // 0. Shifting a 32-bit value by such a count directly would be undefined in C++, so the wrap
    // has to come first.
    const Case cases[] = {
        {0b10, 1, true},         {0b10, 0, false}, {0b10, 33, true},  {0x80000000u, 31, true},
        {0x80000000u, 63, true}, {1u, 32, true},   {0b10, -31, true}, {0, 5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayerMaskExtensions::HasLayer(c.mask, c.layer), c.expected)
            << "mask " << c.mask << " layer " << c.layer;
}

TEST(VectorAndColorExtensions, RotationsFollowTheEulerConventionAndAlphaIsReplaced) {
    const glm::vec3 y = VectorExtensions::RotateAroundY({0, 0, 1}, 90);
    EXPECT_NEAR(glm::distance(y, glm::vec3(1, 0, 0)), 0, 1e-5f) << "a positive yaw turns +Z right";
    // The same positive quarter turn around Z takes +X to +Y.
    const glm::vec3 z = VectorExtensions::RotateAroundZ({1, 0, 0}, 90);
    EXPECT_NEAR(glm::distance(z, glm::vec3(0, 1, 0)), 0, 1e-5f);
    Engine engine;
    for (int i = 0; i < 50; ++i) {
        // Each axis is drawn within its own bounds. Y has equal bounds and must come back as
        // exactly 10, without rounding. Repeated draws make a value out of range more likely to
        // show.
        const glm::vec3 r = VectorExtensions::RandomTo({0, 10, -1}, {1, 10, 1});
        EXPECT_TRUE(r.x >= 0 && r.x <= 1 && r.y == 10 && r.z >= -1 && r.z <= 1);
    }
    EXPECT_EQ(ColorExtensions::WithAlpha({0.1f, 0.2f, 0.3f, 1}, 0.5f),
              (Color{0.1f, 0.2f, 0.3f, 0.5f}));
}

class TransformExtensionsTest : public ::testing::Test {
  protected:
    Engine engine;
};

TEST_F(TransformExtensionsTest, IsInFrontByAngleWithoutNaN) {
    Transform& self = GameObject::Create("Self")->GetTransform();
    Transform& target = GameObject::Create("Target")->GetTransform();
    struct Case {
        glm::vec3 target;
        float angle;
        bool expected;
    };
    // Self looks along +Z, so (5, 0, 5) lies 45 degrees off: outside 44, inside 46. The angle is
    // therefore measured from forward to one side, not across the whole cone. The limit is
    // inclusive, as straight ahead passes with 0. A target at the same position has no direction
    // and counts as 90 degrees off, so 89 fails and 90 passes.
    const Case cases[] = {
        {{0, 0, 5}, 0.0f, true},     {{5, 0, 5}, 44.0f, false}, {{5, 0, 5}, 46.0f, true},
        {{0, 0, -5}, 179.0f, false}, {{0, 0, 0}, 89.0f, false}, {{0, 0, 0}, 90.0f, true},
    };
    for (const Case& c : cases) {
        target.SetPosition(c.target);
        EXPECT_EQ(TransformExtensions::IsInFront(self, target, c.angle), c.expected)
            << "target (" << c.target.x << ", " << c.target.z << ") within " << c.angle;
    }
}

TEST_F(TransformExtensionsTest, HierarchyWalksInOrder) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", &a->GetTransform());
    GameObject* c = GameObject::Create("C", &b->GetTransform());
    GameObject* d = GameObject::Create("D", &a->GetTransform());
    std::vector<Transform*> all;
    // The walk is depth first and leaves out the starting transform: B, then B's child C, then A's
    // second child D.
    TransformExtensions::GetAllChildren(a->GetTransform(), all);
    EXPECT_EQ(
        all, (std::vector<Transform*>{&b->GetTransform(), &c->GetTransform(), &d->GetTransform()}));
    all.clear();
    TransformExtensions::GetAllChildren(c->GetTransform(), all);
    EXPECT_TRUE(all.empty()) << "a leaf adds nothing";

    std::vector<std::string> visited;
    auto note = [&](Transform& t) { visited.emplace_back(t.GetGameObject().Name()); };
    // The last argument decides whether the starting transform is visited too; the order runs from
    // it up to the root.
    TransformExtensions::ExecuteOnAllParents(c->GetTransform(), note, true);
    EXPECT_EQ(visited, (std::vector<std::string>{"C", "B", "A"}));
    visited.clear();
    TransformExtensions::ExecuteOnAllParents(a->GetTransform(), note, false);
    EXPECT_TRUE(visited.empty()) << "a root without itself calls nothing";

    // The predicate is asked per transform, and a rejected one keeps the layer it had.
    TransformExtensions::SetLayerToHierarchy(
        a->GetTransform(), 7, [](Transform& t) { return t.GetGameObject().Name() != "C"; });
    EXPECT_EQ(a->Layer(), 7);
    EXPECT_EQ(b->Layer(), 7);
    EXPECT_EQ(c->Layer(), 0) << "filtered out";
    EXPECT_EQ(d->Layer(), 7);
}

TEST_F(TransformExtensionsTest, LocalVelocityIsZeroAtRestAndInLocalAxesOtherwise) {
    RegisterPlatformTypes();
    GameObject* o = GameObject::Create("Body");
    o->GetTransform().SetEulerAngles({0, 90, 0});  // forward is world +X
    auto* body = o->AddComponent<Rigidbody>();
    o->AddComponent<SphereCollider>();
    body->SetKinematic(false);
    body->SetUseGravity(false);
    // Exact comparison: a body at rest must give a true zero, with no rounding noise from the
    // rotation.
    EXPECT_EQ(PhysicsExtensions::LocalVelocity(*body), glm::vec3(0));
    // No frame runs in this test, so the velocity is read back just as it was set. World (3, 0, 0)
    // lies along the turned body's forward and becomes (0, 0, 3) in local axes.
    body->SetVelocity({3, 0, 0});
    const glm::vec3 local = PhysicsExtensions::LocalVelocity(*body);
    EXPECT_NEAR(glm::distance(local, glm::vec3(0, 0, 3)), 0, 1e-4f) << "moving along its forward";
}

TEST_F(TransformExtensionsTest, NearestHitAndListPicks) {
    RaycastHit hits[3];
    hits[0].point = {0, 0, 5};
    hits[1].point = {0, 0, 1};
    hits[2].point = {0, 0, 3};
    RaycastHit hit;
    // The distances from the origin are 5, 1 and 3, so the middle entry wins even though it comes
    // neither first nor last.
    EXPECT_TRUE(PhysicsExtensions::GetNearestHit(hits, {0, 0, 0}, hit));
    EXPECT_EQ(hit.point, glm::vec3(0, 0, 1));
    // With no hits the result is reset to a default one; the (0, 0, 1) from the call before must
    // not linger.
    EXPECT_FALSE(PhysicsExtensions::GetNearestHit({}, {0, 0, 0}, hit));
    EXPECT_EQ(hit.point, glm::vec3(0));

    // An empty list gives a value-initialised element, here 0.
    EXPECT_EQ(ListExtensions::PickOne(std::vector<int>{}), 0);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(ListExtensions::PickOne(std::vector<int>{7}), 7);
    std::vector<Transform*> ts;
    for (float z : {4.0f, -1.0f, 2.0f}) {
        ts.push_back(&GameObject::Create("T")->GetTransform());
        ts.back()->SetPosition({0, 0, z});
    }
    // The caller's list is itself reordered by distance: 4, -1, 2 becomes -1, 2, 4, which is why
    // ts[1] is then at 2.
    EXPECT_EQ(ListExtensions::SortAndGetClosest(ts, {0, 0, 0})->Position().z, -1.0f);
    EXPECT_EQ(ts[1]->Position().z, 2.0f);
    std::vector<Transform*> none;
    EXPECT_EQ(ListExtensions::SortAndGetClosest(none, {}), nullptr);
}

TEST_F(TransformExtensionsTest, GetBoundsEnclosesEveryRendererAndNothingIsEmpty) {
    EXPECT_TRUE(RendererExtensions::GetBounds({}).empty);
    GameObject* a = GameObject::Create("A");
    a->GetTransform().SetPosition({0, 0.5f, 0});
    auto* boxA = a->AddComponent<MeshRenderer>();  // a 1 m box
    GameObject* b = GameObject::Create("B");
    b->GetTransform().SetPosition({4, 0, 0});
    b->GetTransform().SetLocalScale({2, 2, 2});
    auto* boxB = b->AddComponent<MeshRenderer>();
    // The null entry in the middle must be skipped without cutting off the renderer after it.
    MeshRenderer* both[] = {boxA, nullptr, boxB};
    const Bounds bounds = RendererExtensions::GetBounds(both);
    ASSERT_FALSE(bounds.empty);
    // Box A spans (-0.5, 0, -0.5) to (0.5, 1, 0.5). Box B, scaled to 2 m, spans (3, -1, -1) to (5,
    // 1, 1). The union takes the smaller minimum and the larger maximum on each axis.
    EXPECT_NEAR(glm::distance(bounds.min, glm::vec3(-0.5f, -1.0f, -1.0f)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(bounds.max, glm::vec3(5.0f, 1.0f, 1.0f)), 0, 1e-5f);
}

TEST(ScriptableEventExtensions, WaitEventCalledCompletesOnceAndLeavesNoSubscription) {
    Engine engine;
    RegisterFoundationsTypes();
    // The asset is held here for the whole test, since the waiter keeps only a raw pointer to the
    // event.
    auto owned = test::MakeAsset<ScriptableEvent<>>(test::UniqueKey("ExtensionsWait"));
    ScriptableEvent<>& ev = *owned;
    ev.Invoke();  // before the wait: does not count
    struct Waiter : Component {
        ScriptableEvent<>* ev = nullptr;
        int done = 0;
        Sequence Wait() {
            co_await ScriptableEventExtensions::WaitEventCalled(*ev);
            ++done;
        }
    };
    auto* w = GameObject::Create("W")->AddComponent<Waiter>();
    w->ev = &ev;
    w->StartSequence(w->Wait());
    // Starting the sequence subscribes at once, without waiting for a frame.
    EXPECT_EQ(ev.OnInvoked().HandlerCount(), 1u);
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(w->done, 0);
    ev.Invoke();
    // A second invocation before the next frame finds no handler any more, so it cannot complete
    // the wait twice.
    ev.Invoke();
    EXPECT_EQ(ev.OnInvoked().HandlerCount(), 0u) << "unsubscribed at the first invocation";
    // The invocation only marks the wait as over; done goes up when the next frame resumes the
    // sequence.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(w->done, 1);

    w->StartSequence(w->Wait());
    w->StopAllSequences();
    EXPECT_EQ(ev.OnInvoked().HandlerCount(), 0u) << "a stopped wait takes its subscription along";
}

}  // namespace
}  // namespace em
