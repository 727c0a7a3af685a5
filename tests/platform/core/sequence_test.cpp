/*
 * Checks when coroutine sequences resume and end, and how physics steps follow scaled time. The
 * wait cases start a sequence on a Host after frame 1, advance the engine in fixed frames and
 * compare the log of frame-stamped marks. The lifetime tests stop, disable or destroy the owner
 * and read the number of active sequences, with WakeStarter covering a start made inside the wake
 * hook. The last group runs one second of frames and compares step count, clock and delta time
 * with the time scale.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

// Frame length in seconds. It is shorter than the 0.02 s physics step, so at time scale 1 frame 1
// reaches just 0.0167 s and runs no step.
constexpr double kFrame = 1.0 / 60.0;

// Sequences log "<what>@<frame>" so a test can read when each step resumed.
struct Host : Component {
    std::vector<std::string> log;
    void Mark(const std::string& what) {
        log.push_back(what + "@" + std::to_string(Time::FrameCount()));
    }
};

struct WaitCase {
    // Becomes part of the googletest name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    // The host comes in as a parameter because a coroutine lambda's captures live in the closure
    // object, not in the coroutine frame. The bodies below capture nothing, so they do not depend
    // on the closure's lifetime.
    std::function<Sequence(Host&)> body;
    float timeScale;
    std::vector<std::string> expected;  // after 30 frames
};
// googletest finds this by argument-dependent lookup, so it must stay in the namespace of
// WaitCase.
void PrintTo(const WaitCase& c, std::ostream* os) {
    *os << c.name;
}

class WaitKinds : public ::testing::TestWithParam<WaitCase> {};

TEST_P(WaitKinds, ResumeWhenDue) {
    Engine engine;
    Host* h = GameObject::Create("host")->AddComponent<Host>();
    Time::SetTimeScale(GetParam().timeScale);
    engine.RunFrame(kFrame);  // frame 1
    // The body runs up to its first wait inside this call, which is why the NextFrame case expects
    // a@1.
    h->StartSequence(GetParam().body(*h));
    // Frame 1 plus these 29 make 30, well past the latest expected resume at frame 13, so an empty
    // list shows that nothing resumed in that span.
    for (int i = 0; i < 29; ++i)
        engine.RunFrame(kFrame);
    EXPECT_EQ(h->log, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WaitKinds,
    ::testing::Values(
        WaitCase{"NextFrame",
                 [](Host& h) -> Sequence {
                     h.Mark("a");
                     co_await NextFrame();
                     h.Mark("b");
                     co_await NextFrame();
                     h.Mark("c");
                 },
                 1.0f,
                 {"a@1", "b@2", "c@3"}},
        // 0.1 s at 60 frames per second: due when 6 frames of time have passed (frame 7).
        WaitCase{"ScaledSeconds",
                 [](Host& h) -> Sequence {
                     co_await WaitSeconds(0.1f);
                     h.Mark("done");
                 },
                 1.0f,
                 {"done@7"}},
        WaitCase{"ScaledSecondsAtHalfSpeed",
                 [](Host& h) -> Sequence {
                     // Half speed adds 1/120 s of scaled time per frame, so 0.1 s takes 12 frames
                     // after frame 1.
                     co_await WaitSeconds(0.1f);
                     h.Mark("done");
                 },
                 0.5f,
                 {"done@13"}},
        WaitCase{"ScaledSecondsFrozenAtZero",
                 [](Host& h) -> Sequence {
                     co_await WaitSeconds(0.1f);
                     h.Mark("done");
                 },
                 0.0f,
                 {}},
        WaitCase{"RealSecondsIgnoreTimeScale",
                 [](Host& h) -> Sequence {
                     // Six unscaled frames after frame 1 make 0.1 s, hence frame 7 although scaled
                     // time stands still.
                     co_await WaitRealSeconds(0.1f);
                     h.Mark("done");
                 },
                 0.0f,
                 {"done@7"}},
        // Steps are 0.02 s: frame 2 runs the first step after the start (t = 0.0333 > 0.02).
        WaitCase{"PhysicsStep",
                 [](Host& h) -> Sequence {
                     co_await NextPhysicsStep();
                     h.Mark("step1");
                     // Frame 3 brings scaled time to 0.05 s, past the second step at 0.04 s.
                     co_await NextPhysicsStep();
                     h.Mark("step2");
                 },
                 1.0f,
                 {"step1@2", "step2@3"}},
        WaitCase{"NoPhysicsStepAtTimeScaleZero",
                 [](Host& h) -> Sequence {
                     co_await NextPhysicsStep();
                     h.Mark("never");
                 },
                 0.0f,
                 {}},
        WaitCase{"Condition",
                 [](Host& h) -> Sequence {
                     co_await WaitUntil{[] { return Time::FrameCount() >= 5; }};
                     h.Mark("done");
                 },
                 1.0f,
                 {"done@5"}},
        WaitCase{"NestedSequence",
                 [](Host& h) -> Sequence {
                     h.Mark("outer");
                     // The outer body is suspended until the inner one ends, then goes on within
                     // the same frame, so "after" is stamped 2 and not 3.
                     co_await [](Host& hh) -> Sequence {
                         co_await NextFrame();
                         hh.Mark("inner");
                     }(h);
                     h.Mark("after");
                     co_await NextFrame();
                     h.Mark("end");
                 },
                 1.0f,
                 {"outer@1", "inner@2", "after@2", "end@3"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The tag is taken by value so that the coroutine frame owns a copy. A reference would dangle
// after the first wait, since the caller's temporary string is gone by then.
Sequence Forever(Host& h, std::string tag) {
    for (;;) {
        h.Mark(tag);
        co_await NextFrame();
    }
}

TEST(Sequences, StopOneStopAllAndEndWithTheirComponent) {
    Engine engine;
    Host* h = GameObject::Create("host")->AddComponent<Host>();
    engine.RunFrame(kFrame);
    SequenceHandle a = h->StartSequence(Forever(*h, "a"));
    h->StartSequence(Forever(*h, "b"));
    engine.RunFrame(kFrame);
    // Stopped between frames 2 and 3, so "a" keeps two entries while "b" gains a third.
    h->StopSequence(a);
    engine.RunFrame(kFrame);
    EXPECT_EQ(h->log, (std::vector<std::string>{"a@1", "b@1", "a@2", "b@2", "b@3"}));
    EXPECT_EQ(engine.Sequences().ActiveCount(), 1u);

    h->SetEnabled(false);
    EXPECT_EQ(engine.Sequences().ActiveCount(), 0u) << "disabling ends the component's sequences";
    // The component must be running again, because a start on a disabled one is refused.
    h->SetEnabled(true);
    h->StartSequence(Forever(*h, "c"));
    h->StopAllSequences();
    EXPECT_EQ(engine.Sequences().ActiveCount(), 0u);

    h->StartSequence(Forever(*h, "d"));
    Destroy(&h->GetGameObject());
    // The count is read after a further frame, so the test does not require Destroy to act at
    // once.
    engine.RunFrame(kFrame);
    EXPECT_EQ(engine.Sequences().ActiveCount(), 0u) << "destroying ends them too";
}

TEST(Sequences, NotStartedOnAComponentThatIsNotRunning) {
    Engine engine;
    Host* h = GameObject::Create("host")->AddComponent<Host>();
    h->SetEnabled(false);
    LogCapture log;
    // The returned handle is not running, and the empty log below shows that the body was not
    // entered even as far as its first Mark.
    EXPECT_FALSE(engine.Sequences().IsRunning(h->StartSequence(Forever(*h, "x"))));
    EXPECT_TRUE(h->log.empty());
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "not running")) << "never silently";
}

// Starts a sequence from its wake hook; the sequence notes when each part ran.
struct WakeStarter : Host {
    // Declaring the other constructor suppresses the implicit default one, which AddComponent
    // without arguments needs.
    WakeStarter() = default;
    explicit WakeStarter(std::function<void(WakeStarter&)> f) : duringWake(std::move(f)) {}
    // Optional extra action, run inside OnWake after the sequence was requested.
    std::function<void(WakeStarter&)> duringWake;
    SequenceHandle handle;
    void OnWake() override {
        // The component is not running yet, so the body is held back: "begin" is logged after
        // "enable", not here.
        handle = StartSequence(Steps());
        // Calling an empty std::function would throw, hence the test.
        if (duringWake) duringWake(*this);
    }
    void OnEnable() override { Mark("enable"); }
    Sequence Steps() {
        Mark("begin");
        co_await NextFrame();
        Mark("next");
    }
};

TEST(Sequences, StartedInOnWakeBeginWhenTheComponentStartsRunning) {
    Engine engine;
    engine.RunFrame(kFrame);  // frame 1
    // Created active: wakes, enables, and the sequence begins, all before AddComponent returns.
    WakeStarter* a = GameObject::Create("a")->AddComponent<WakeStarter>();
    EXPECT_EQ(a->log, (std::vector<std::string>{"enable@1", "begin@1"}));
    EXPECT_TRUE(engine.Sequences().IsRunning(a->handle));
    engine.RunFrame(kFrame);
    EXPECT_EQ(a->log, (std::vector<std::string>{"enable@1", "begin@1", "next@2"}));

    // Woken by activation (the path instantiated templates and scene loads take).
    GameObject* o = GameObject::Create("b");
    // Deactivating the object first keeps AddComponent from waking the component, as the empty log
    // confirms.
    o->SetActive(false);
    WakeStarter* b = o->AddComponent<WakeStarter>();
    EXPECT_TRUE(b->log.empty());
    o->SetActive(true);
    EXPECT_EQ(b->log, (std::vector<std::string>{"enable@2", "begin@2"}));
}

TEST(Sequences, StartedInAWakeThatEndsNotRunningAreDroppedWithAWarning) {
    Engine engine;
    LogCapture log;
    WakeStarter* a = GameObject::Create("a")->AddComponent<WakeStarter>(
        [](WakeStarter& self) { self.SetEnabled(false); });
    EXPECT_FALSE(engine.Sequences().IsRunning(a->handle));
    EXPECT_EQ(engine.Sequences().ActiveCount(), 0u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "started in OnWake are dropped"));
    a->SetEnabled(true);
    engine.RunFrame(kFrame);
    // The single entry comes from the later SetEnabled(true); no frame had run at that point,
    // hence the stamp 0.
    EXPECT_EQ(a->log, (std::vector<std::string>{"enable@0"}))
        << "a later enable does not revive it";
}

TEST(Sequences, MayStopThemselvesAndDisableTheirOwner) {
    Engine engine;
    Host* h = GameObject::Create("host")->AddComponent<Host>();
    engine.RunFrame(kFrame);
    h->StartSequence([](Host& hh) -> Sequence {
        co_await NextFrame();
        hh.Mark("disabling");
        hh.SetEnabled(false);  // ends this very sequence: it must not resume
        hh.Mark("still runs to the next wait");
        // Disabling did not cut the running body short, but this wait is not resumed.
        co_await NextFrame();
        hh.Mark("never");
    }(*h));
    for (int i = 0; i < 3; ++i)
        engine.RunFrame(kFrame);
    EXPECT_EQ(h->log, (std::vector<std::string>{"disabling@2", "still runs to the next wait@2"}));
    EXPECT_EQ(engine.Sequences().ActiveCount(), 0u);
}

// Frame clock: how many physics steps a second of frames runs at each time scale.
struct StepCase {
    float timeScale;
    // Sixty frames make one real second, so the count is the time scale divided by 0.02: scale 0.5
    // gives 25 steps.
    uint64_t stepsPerSecond;
};
class PhysicsStepAccounting : public ::testing::TestWithParam<StepCase> {};

TEST_P(PhysicsStepAccounting, StepsFollowScaledTime) {
    Engine engine;
    Time::SetTimeScale(GetParam().timeScale);
    // A negative start value cannot be mistaken for a delta written by a step.
    float stepDelta = -1.0f;
    struct Probe : Component {
        float* seen;
        explicit Probe(float* s) : seen(s) {}
        void OnPhysicsStep() override { *seen = Time::DeltaTime(); }
    };
    GameObject::Create("probe")->AddComponent<Probe>(&stepDelta);
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(kFrame);
    EXPECT_EQ(engine.GetTime().physicsStepCount, GetParam().stepsPerSecond);
    // After one real second, scaled time equals the time scale itself.
    EXPECT_NEAR(Time::Now(), GetParam().timeScale, 1e-4);
    if (GetParam().stepsPerSecond > 0) {
        EXPECT_FLOAT_EQ(stepDelta, 0.02f) << "the frame time reads as the step in a step";
    }
    // Outside a step the delta reads as the scaled frame time again, for example 1/120 s at scale
    // 0.5.
    EXPECT_FLOAT_EQ(Time::DeltaTime(), static_cast<float>(kFrame) * GetParam().timeScale);
}

INSTANTIATE_TEST_SUITE_P(Scales, PhysicsStepAccounting,
                         ::testing::Values(StepCase{0.0f, 0}, StepCase{0.5f, 25},
                                           StepCase{1.0f, 50}, StepCase{2.0f, 100}));

}  // namespace
}  // namespace em
