/*
 * Checks that Instantiate makes an independent copy of a template, a live object or a component's
 * object. The tests build or load an original, copy it, and then compare pointers, values and the
 * call log. References to something inside the copied tree must move to the copy, while those to
 * outside objects and to templates stay. The later tests cover the order of waking, active and
 * enabled states, unregistered components and placement in the world.
 */
#include "platform/content/instantiate.h"

#include <gtest/gtest.h>

#include "common/fresh_registries.h"
#include "content_test_types.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::CallLog;
using test::Probe;

// The path is relative to the parent and has to exist, since the result is a reference.
GameObject& Child(const GameObject& parent, std::string_view path) {
    Transform* t = parent.GetTransform().Find(path);
    EXPECT_NE(t, nullptr) << path;
    return t->GetGameObject();
}

// SetUp registers the types again for each test, because every test starts with fresh registries,
// and empties the log shared by the whole program.
class InstantiateTest : public test::FreshRegistriesTest {
  protected:
    void SetUp() override {
        test::RegisterTestTypes();
        CallLog().clear();
    }
    // Owns the active scene that copies land in. As a member it is built after the fresh
    // registries of the base class and destroyed before them.
    Engine engine;
};

// ---------------------------------------------------------------------------------------------
// References
// ---------------------------------------------------------------------------------------------

TEST_F(InstantiateTest, ReferencesInsideATemplateLandOnTheCopy) {
    auto db = test::LoadFixture("good");
    ASSERT_TRUE(db);
    const GameObject& prototype = *db->Template("templates/gate_area.json").Prototype();
    GameObject* copy = Instantiate(prototype);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(&copy->GetScene(), &engine.ActiveScene());
    EXPECT_TRUE(copy->ActiveInHierarchy());

    const auto& area = *copy->GetComponent<test::GateArea>();
    GameObject& left = Child(*copy, "Left");
    GameObject& right = Child(*copy, "Right");
    // Comparing addresses is what matters here: a reference still aimed at the prototype's gate
    // would have the same name and values.
    EXPECT_EQ(area.leftGate.Get(), left.GetComponent<test::Gate>());
    EXPECT_EQ(area.rightGate.Get(), right.GetComponent<test::Gate>());
    EXPECT_NE(area.leftGate.Get(),
              prototype.GetTransform().Find("Left")->GetGameObject().GetComponent<test::Gate>());
    // A callback wired to a sibling's child calls the copy's child.
    const auto& calls = left.GetComponent<test::Gate>()->onTriggered.PersistentCalls();
    // Must stop the test on failure, because calls[0] is read next.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].target.Get(), Child(right, "Model").GetComponent<test::Flash>());
    // Values come along: colour from the override, struct from the template.
    EXPECT_EQ(left.GetComponent<test::Gate>()->positiveColor, (Color{1, 0, 0, 1}));
    EXPECT_EQ(area.leftGateParameters._evolutionUnitValue, 20);
    EXPECT_EQ(left.GetTransform().LocalPosition(), glm::vec3(-2.5f, 0, 0));
}

TEST_F(InstantiateTest, ReferencesOutsideTheTreeStayAndInsideOnesMove) {
    GameObject* world = GameObject::Create("World");
    GameObject* holder = GameObject::Create("Holder");
    GameObject* part = GameObject::Create("Part", &holder->GetTransform());
    auto* probe = holder->AddComponent<Probe>();
    // The world object lies outside the holder's tree, so this reference has to survive the copy
    // unchanged. The part, the holder and the probe itself lie inside and must be swapped for
    // their copies.
    probe->target = world;
    probe->anchor = &part->GetTransform();
    probe->peer = probe;
    // Mixes both cases in one list, so elements are checked one by one: {world, part, holder} has
    // to become {world, copied part, copied holder}, in the same order.
    probe->objects = {world, part, holder};
    probe->count = 42;  // changed at run time: the copy takes the live value

    // Copying a component copies its whole object, children included, and returns the matching
    // component on the new object.
    auto* copy = Instantiate(*probe);
    ASSERT_NE(copy, nullptr);
    GameObject& copyObject = copy->GetGameObject();
    GameObject& copyPart = Child(copyObject, "Part");
    EXPECT_NE(&copyObject, holder);
    EXPECT_EQ(copy->target.Get(), world);
    EXPECT_EQ(copy->anchor.Get(), &copyPart.GetTransform());
    EXPECT_EQ(copy->peer.Get(), copy);
    EXPECT_EQ(copy->objects, (std::vector<Ref<GameObject>>{world, &copyPart, &copyObject}));
    EXPECT_EQ(copy->count, 42);
}

TEST_F(InstantiateTest, TemplateLinksAreNotPointedAtTheCopy) {
    auto db = test::LoadFixture("good");
    ASSERT_TRUE(db);
    const TemplateRef gem = db->Template("templates/gem.json");
    GameObject* copy = Instantiate(gem);
    ASSERT_NE(copy, nullptr);
    // gem.json links itself: the copy still spawns from the prototype, not from itself.
    EXPECT_EQ(copy->GetComponent<Probe>()->spawn.Prototype(), gem.Prototype());
    EXPECT_EQ(copy->GetComponent<Probe>()->peer.Get(), copy->GetComponent<Probe>());
    // An empty link has no prototype to copy and gives null.
    EXPECT_EQ(Instantiate(TemplateRef()), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Waking
// ---------------------------------------------------------------------------------------------

TEST_F(InstantiateTest, WakesInTreeOrderWithEverythingSet) {
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B", &a->GetTransform());
    GameObject* c = GameObject::Create("C", &a->GetTransform());
    auto* pa = a->AddComponent<Probe>();
    auto* pb = b->AddComponent<Probe>();
    c->AddComponent<Probe>();
    pa->target = c;  // OnWake of A must already see C's copy, made after A's
    pa->peer = pb;
    pa->count = 7;
    // Drops whatever building the originals logged, so the list below holds just the calls made
    // for the copy.
    CallLog().clear();

    GameObject* copy = Instantiate(*a);
    // One object finishes both wake and enable before the next one starts; it is not a round of
    // wakes followed by a round of enables. Parents come first, then children in the order they
    // were created.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"wake A", "enable A", "wake B", "enable B",
                                                   "wake C", "enable C"}));
    // These are the name of target, the name of the object holding peer, and count, all as seen
    // during A's OnWake.
    EXPECT_EQ(copy->GetComponent<Probe>()->wakeSaw, "C,B,7");
    // The names above are the same in original and copy, so this address check is what shows that
    // the reference moved.
    EXPECT_EQ(copy->GetComponent<Probe>()->target.Get(), &Child(*copy, "C"));
}

TEST_F(InstantiateTest, InactiveObjectsAndDisabledComponentsStaySo) {
    GameObject* root = GameObject::Create("Root");
    GameObject* sleeper = GameObject::Create("Sleeper", &root->GetTransform());
    sleeper->AddComponent<Probe>();
    // Switched off on the object itself, so the copied child must neither wake nor enable, and its
    // probe adds nothing to the log.
    sleeper->SetActive(false);
    root->AddComponent<Probe>()->SetEnabled(false);
    CallLog().clear();

    GameObject* copy = Instantiate(*root);
    // The disabled component wakes (its object is active) but does not enable.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"wake Root"}));
    EXPECT_FALSE(copy->GetComponent<Probe>()->Enabled());
    EXPECT_FALSE(Child(*copy, "Sleeper").ActiveSelf());

    // Now the root itself is inactive: the copy stays inactive too, and none of its components
    // wake.
    root->SetActive(false);
    CallLog().clear();
    GameObject* asleep = Instantiate(*root);
    EXPECT_TRUE(CallLog().empty());
    EXPECT_FALSE(asleep->ActiveSelf());
}

TEST_F(InstantiateTest, UnregisteredComponentsAreLeftOut) {
    GameObject* original = GameObject::Create("Mixed");
    original->AddComponent<test::Unlisted>();
    auto* probe = original->AddComponent<Probe>();
    GameObject* copy = Instantiate(*original);
    EXPECT_EQ(copy->GetComponent<test::Unlisted>(), nullptr);
    EXPECT_NE(copy->GetComponent<Probe>(), nullptr);
    // Copying through the unregistered component gives null, as the copy has no such component to
    // return.
    EXPECT_EQ(Instantiate(*original->GetComponent<test::Unlisted>()), nullptr);
    EXPECT_NE(Instantiate(*probe), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

TEST_F(InstantiateTest, PlacesTheCopyInWorldSpaceUnderAParent) {
    auto db = test::LoadFixture("good");
    ASSERT_TRUE(db);
    GameObject* track = GameObject::Create("Track");
    track->GetTransform().SetLocalPosition({0, 0, 100});
    // A yaw of 90 degrees turns forward from +Z to +X, which the check on Forward() below relies
    // on.
    const glm::quat yaw = EulerToQuat({0, 90, 0});
    // The position is given in world space even though a parent is passed. With the track at z
    // 100, world z 103 must become local z 3.
    GameObject* gem = Instantiate(db->Template("templates/gem.json"), glm::vec3(1, 2, 103), yaw,
                                  &track->GetTransform());
    ASSERT_NE(gem, nullptr);
    EXPECT_EQ(gem->GetTransform().Parent(), &track->GetTransform());
    // Compared with a tolerance, since converting between world and local space goes through float
    // arithmetic.
    EXPECT_LT(glm::length(gem->GetTransform().Position() - glm::vec3(1, 2, 103)), 1e-4f);
    EXPECT_LT(glm::length(gem->GetTransform().LocalPosition() - glm::vec3(1, 2, 3)), 1e-4f);
    EXPECT_LT(glm::length(gem->GetTransform().Forward() - glm::vec3(1, 0, 0)), 1e-4f);
    // Tag and layer are not arguments of the call; they come along from the template.
    EXPECT_EQ(gem->Tag(), "Pickup");
    EXPECT_EQ(gem->Layer(), 3);
}

}  // namespace
}  // namespace em
