/*
 * Pins down the order in which the engine calls component hooks over frames, activation and
 * destruction, and how components are found in the hierarchy. Recorders append "label:hook"
 * entries to a Journal owned by the test, which then compares the whole journal or its last entry.
 * They hold the journal by reference, so it must be declared before the engine. Static checks at
 * the end cover the compile-time hook mask.
 */
#include <gtest/gtest.h>

#include "common/recorder.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using test::Journal;
using test::Recorder;

constexpr double kFrame = 1.0 / 60.0;

// Each scenario sets up objects, runs two frames, and must give exactly the journal shown.
// Physics steps are 0.02 s, so the first frame (1/60 s) runs none and the second runs one.
struct Scenario {
    // Also becomes the test's name suffix, so it must be unique and made of letters and digits.
    const char* name;
    std::function<void(Journal&)> setup;
    Journal expected;
};

void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

class LifecycleOrder : public ::testing::TestWithParam<Scenario> {};

TEST_P(LifecycleOrder, HooksRunInFrameOrder) {
    Journal journal;  // outlives the engine: dying components still write to it
    Engine engine;
    // Objects that start active record wake and enable here, before either frame runs.
    GetParam().setup(journal);
    engine.RunFrame(kFrame);
    // About 0.0333 s have now built up, enough for one 0.02 s step; the 0.0167 s after the first
    // frame were not.
    engine.RunFrame(kFrame);
    // Compared while the engine is still alive, so the expected lists leave out whatever its
    // teardown records.
    EXPECT_EQ(journal, GetParam().expected);
}

// Uses the label for the journal entries and, when no object is passed, for a new object too. On
// an active object the component wakes inside this call, before the caller can set its callbacks.
Recorder* Make(Journal& j, const char* label, GameObject* on = nullptr) {
    if (!on) on = GameObject::Create(label);
    return on->AddComponent<Recorder>(j, label);
}

INSTANTIATE_TEST_SUITE_P(
    Scenarios, LifecycleOrder,
    ::testing::Values(
        Scenario{
            "Creation",
            [](Journal& j) { Make(j, "a"); },
            {"a:wake", "a:enable", "a:first", "a:frame", "a:late", "a:step", "a:frame", "a:late"}},
        Scenario{"InstantiationInsideAHook",
                 [](Journal& j) {
                     Make(j, "a")->onFrame = [&j](Recorder& self) {
                         // The frame entry is written before this callback runs, so in the first
                         // frame the journal holds exactly 4 entries: wake, enable, first, frame.
                         if (j.size() > 4) return;  // only in the first frame
                         Make(j, "b");
                         self.onFrame = nullptr;
                     };
                 },
                 // b wakes inside a's hook, but its first frame waits for the next frame and
                 // comes before the physics step.
                 {"a:wake", "a:enable", "a:first", "a:frame", "b:wake", "b:enable", "a:late",
                  "b:first", "a:step", "b:step", "a:frame", "b:frame", "a:late", "b:late"}},
        Scenario{"DisableInsideAHook",
                 [](Journal& j) {
                     // Takes effect at once: the late hook of the same frame is already skipped,
                     // and the second frame adds nothing.
                     Make(j, "a")->onFrame = [](Recorder& self) { self.SetEnabled(false); };
                 },
                 {"a:wake", "a:enable", "a:first", "a:frame", "a:disable"}},
        Scenario{"DestroyInsideAHook",
                 [](Journal& j) {
                     Recorder* a = Make(j, "a");
                     a->onFrame = [](Recorder& self) { Destroy(&self.GetGameObject()); };
                 },
                 // The object still gets its late frame; it goes at the end of the frame.
                 {"a:wake", "a:enable", "a:first", "a:frame", "a:late", "a:disable", "a:destroy"}},
        Scenario{"ObjectCreatedInactiveWakesWhenActivated",
                 [](Journal& j) {
                     GameObject* o = GameObject::Create("a");
                     // Must come before the component is added; on an active object it would wake
                     // right away.
                     o->SetActive(false);
                     Recorder* r = Make(j, "a", o);
                     Make(j, "b")->onFrame = [o, r](Recorder&) {
                         // This hook runs in both frames; the second time the object is already
                         // active. In that frame a follows b although it was created first, so its
                         // place comes from its activation.
                         if (!o->ActiveSelf()) o->SetActive(true);
                         (void)r;
                     };
                 },
                 {"b:wake", "b:enable", "b:first", "b:frame", "a:wake", "a:enable", "b:late",
                  "a:first", "b:step", "a:step", "b:frame", "a:frame", "b:late", "a:late"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Activation, CascadesToChildrenAndComponents) {
    Journal j;
    Engine engine;
    GameObject* parent = GameObject::Create("parent");
    GameObject* child = GameObject::Create("child", &parent->GetTransform());
    Recorder* p = parent->AddComponent<Recorder>(j, "p");
    Recorder* c = child->AddComponent<Recorder>(j, "c");
    // Drops the wake and enable entries, leaving only what the activation changes cause.
    j.clear();

    parent->SetActive(false);
    EXPECT_EQ(j, (Journal{"p:disable", "c:disable"}));
    // The child's own flag is untouched; it is inactive only through its parent.
    EXPECT_TRUE(child->ActiveSelf());
    EXPECT_FALSE(child->ActiveInHierarchy());
    EXPECT_FALSE(c->IsRunning());

    j.clear();
    // Records nothing, since c had already stopped with its parent.
    c->SetEnabled(false);  // a disabled component stays disabled when its object comes back
    parent->SetActive(true);
    EXPECT_EQ(j, (Journal{"p:enable"}));
    EXPECT_TRUE(p->IsRunning());
    EXPECT_FALSE(c->IsRunning());

    j.clear();
    child->GetTransform().SetParent(nullptr);
    parent->SetActive(false);
    EXPECT_TRUE(child->ActiveInHierarchy()) << "a child moved out is no longer affected";
}

TEST(Destroy, IsDeferredAndHandlesReadAsAbsent) {
    Journal j;
    Engine engine;
    GameObject* o = GameObject::Create("o");
    GameObject* kid = GameObject::Create("kid", &o->GetTransform());
    Ref<GameObject> ref = o;
    Ref<Recorder> kidRec = kid->AddComponent<Recorder>(j, "kid");
    // Only marks the object; the removal happens inside RunFrame below.
    Destroy(o);
    EXPECT_EQ(ref.Get(), o) << "still there until the end of the frame";
    EXPECT_TRUE(o->IsDestroying());
    engine.RunFrame(kFrame);
    EXPECT_EQ(ref.Get(), nullptr);
    EXPECT_EQ(kidRec.Get(), nullptr) << "children go with their parent";
    EXPECT_EQ(engine.ActiveScene().ObjectCount(), 0u);
    // The kid still runs its hooks in that frame, so only the last entry is checked.
    EXPECT_EQ(j.back(), "kid:destroy");
}

TEST(Destroy, ComponentAloneLeavesTheObject) {
    Journal j;
    Engine engine;
    GameObject* o = GameObject::Create("o");
    Ref<Recorder> r = o->AddComponent<Recorder>(j, "r");
    Destroy(r.Get());
    engine.RunFrame(kFrame);
    EXPECT_FALSE(r);
    // The component is taken off its object, which itself lives on.
    EXPECT_TRUE(o->Components().empty());
    EXPECT_EQ(j, (Journal{"r:wake", "r:enable", "r:first", "r:frame", "r:late", "r:disable",
                          "r:destroy"}));
}

TEST(Destroy, DestroyHookMayDestroyMore) {
    Journal j;
    Engine engine;
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    Ref<GameObject> refB = b;
    // This hook runs while the end-of-frame destroys are being carried out, so b is requested in
    // the middle of that pass and must still be gone when the same RunFrame returns.
    a->AddComponent<Recorder>(j, "a")->onDestroy = [b](Recorder&) { Destroy(b); };
    Destroy(a);
    engine.RunFrame(kFrame);
    EXPECT_FALSE(refB);
}

TEST(Find, ComponentsOnChildrenAndParents) {
    Journal j;
    Engine engine;
    GameObject* root = GameObject::Create("root");
    GameObject* mid = GameObject::Create("mid", &root->GetTransform());
    GameObject* leaf = GameObject::Create("leaf", &mid->GetTransform());
    Recorder* r = leaf->AddComponent<Recorder>(j, "leaf");
    // The search goes down more than one level, as r sits two below the root.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
    // The search upwards starts at the object itself, not at its parent.
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), r);
    EXPECT_EQ(mid->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(engine.ActiveScene().FindFirstObjectOfType<Recorder>(), r);
    EXPECT_EQ(engine.ActiveScene().Find("root/mid/leaf"), leaf);
    // The leaf's own flag stays true, yet it counts as inactive because an ancestor is.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr) << "inactive skipped by default";
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
}

}  // namespace
}  // namespace em

namespace em {
namespace {
// Phases walk only the components whose class overrides the hook, so the mask must see
// overrides made in an intermediate base class too.
struct MovesEveryFrame : Component {
    void OnFrame() override {}
};
// Overrides one hook and inherits the override of another, so its mask must hold both bits.
struct DerivedMover : MovesEveryFrame {
    void OnLateFrame() override {}
};
// The base class's own hooks do not count as overrides, so a plain component is walked in no
// phase.
static_assert(HookMaskOf<Component>() == 0);
static_assert(HookMaskOf<MovesEveryFrame>() == kHookFrame);
static_assert(HookMaskOf<DerivedMover>() == (kHookFrame | kHookLateFrame));
}  // namespace
}  // namespace em
