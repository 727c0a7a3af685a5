/*
 * Runs an Animator on a real engine and checks which state it is in, how far the clock has got and
 * where the object stands after a known number of frames. Each test fills a controller with
 * parameters, states and transitions, calls Rig::Start to link and bind it, then sets parameters
 * and runs frames. That order matters, because the animator gets its controller and enters its
 * first state in Start. Clips built by the Clip helper carry no curves, so those tests look at the
 * state machine alone, while the root motion tests load clips with curves from JSON.
 */
#include "platform/anim/animator.h"

#include <gtest/gtest.h>

#include <optional>

#include "anim_test_support.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"

namespace em {
namespace {

using Kind = AnimatorParameterKind;
using Mode = AnimatorConditionMode;

// Binary fractions keep frame times exact, so "fires at 0.75" means exactly that frame.
constexpr double kDt = 1.0 / 32.0;

// Builds a clip with a length in seconds and a loop flag but no curves or events, so playing it
// moves nothing and only the clock counts. The clip is filled while still mutable and then handed
// over as a pointer to const.
ClipRef Clip(float length, bool loop) {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = length;
    clip->loop = loop;
    return ClipRef(std::shared_ptr<const AnimationClip>(std::move(clip)));
}

// The default clip is built afresh on each call, so two states made without a clip do not share
// one. It lasts 1 s and does not loop, which makes normalized time equal to seconds at speed 1.
AnimatorState State(std::string name, ClipRef clip = Clip(1.0f, false), float speed = 1.0f) {
    AnimatorState s;
    s.name = std::move(name);
    s.clip = std::move(clip);
    s.speed = speed;
    return s;
}

// The defaults suit bools and triggers, which need no threshold. Number conditions pass both a
// mode and a threshold.
AnimatorCondition If(std::string parameter, Mode mode = Mode::If, float threshold = 0.0f) {
    return AnimatorCondition{std::move(parameter), mode, threshold};
}

// Whether an exit time is passed decides hasExitTime, so a caller cannot set a time and forget the
// flag. Without one, the 1.0 stored in exitTime is only a filler beside a false flag. The source
// clips that use an exit time here last 1 s, so the number can also be read as seconds.
AnimatorTransition Go(std::string from, std::string to, std::vector<AnimatorCondition> conditions,
                      std::optional<float> exitTime = std::nullopt) {
    AnimatorTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.hasExitTime = exitTime.has_value();
    t.exitTime = exitTime.value_or(1.0f);
    return t;
}

// Leaves the default value as AnimatorParameter sets it. A test that needs another default changes
// the returned copy before putting it into the controller.
AnimatorParameter Param(std::string name, Kind kind) {
    AnimatorParameter p;
    p.name = std::move(name);
    p.kind = kind;
    return p;
}

// A controller, an engine and one animated object, in the order they must die.
struct Rig {
    // Members are destroyed in reverse order, so the engine goes before the controller that the
    // animator points to. They are also initialized from top to bottom, so the engine exists
    // before the object is created and the object before its component is added.
    AnimatorController controller;
    Engine engine;
    GameObject* object = GameObject::Create("Robot");
    Animator* animator = object->AddComponent<Animator>();

    // Call once the controller is filled. When no defaultState is named, the tests expect the
    // animator to begin in the first state of the list, so the order of the states matters.
    void Start() {
        const auto problems = controller.Link();
        // ADD_FAILURE does not stop the test, so each link problem is reported and not just the
        // first.
        for (const auto& p : problems)
            ADD_FAILURE() << p.at << ": " << p.message;
        animator->controller = &controller;
        animator->Rebind();
    }
    // Runs n frames of 1/32 s. Eight frames are exactly 0.25 s, with no rounding error to build up
    // over a long run.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kDt);
    }
    // Returns a copy of the name, so a result kept by a test does not change when the animator
    // moves on.
    std::string State() { return std::string(animator->CurrentStateName()); }
    // Time in the current state as a share of its length: 0.0625 s into a 2 s state reads 0.03125.
    float Normalized() { return animator->GetCurrentStateInfo().normalizedTime; }
};

// ---------------------------------------------------------------------------------------------
// Triggers
// ---------------------------------------------------------------------------------------------

TEST(Animator, TriggerFiresOneTransitionStaysSetUntilConsumedAndResets) {
    Rig rig;
    rig.controller.parameters = {Param("Go", Kind::Trigger)};
    rig.controller.states = {State("A"), State("B"), State("C")};
    // Both transitions test the same trigger. If the first one did not consume it, the object
    // would run on from B to C within the next frames.
    rig.controller.transitions = {Go("A", "B", {If("Go")}), Go("B", "C", {If("Go")})};
    rig.Start();

    rig.animator->SetTrigger("Go");
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "B");
    EXPECT_FALSE(rig.animator->GetBool("Go")) << "consumed by the transition that fired";
    rig.Frames(3);
    EXPECT_EQ(rig.State(), "B") << "one trigger, one transition";

    // C has no outgoing transitions, so nothing there can use the trigger up.
    rig.animator->Play("C");
    rig.animator->SetTrigger("Go");
    rig.Frames(3);
    EXPECT_TRUE(rig.animator->GetBool("Go")) << "nothing in C tests it: it stays set";
    // Play changes the state but leaves parameters alone. The trigger set while in C is still
    // waiting and takes B to C on the next frame.
    rig.animator->Play("B");
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "C");
    EXPECT_FALSE(rig.animator->GetBool("Go"));

    rig.animator->Play("A");
    rig.animator->SetTrigger("Go");
    // Reset comes before a frame has run, so the transition out of A does not get to see the
    // trigger.
    rig.animator->ResetTrigger("Go");
    rig.Frames(2);
    EXPECT_EQ(rig.State(), "A");
}

// ---------------------------------------------------------------------------------------------
// Conditions
// ---------------------------------------------------------------------------------------------

struct ConditionCase {
    const char* what;
    Kind kind;
    Mode mode;
    float threshold;
    float value;  // as a bool (not 0), an int or a float, after the parameter's kind
    bool fires;
};

TEST(Animator, ConditionsOfEachKind) {
    // The cases with equal values pin down that Greater and Less are strict: 3 against a threshold
    // of 3 stays in From. The float equality cases use 0.25, which binary floats hold exactly, so
    // Equals compares two identical values.
    const ConditionCase cases[] = {
        {"bool If true", Kind::Bool, Mode::If, 0, 1, true},
        {"bool If false", Kind::Bool, Mode::If, 0, 0, false},
        {"bool IfNot false", Kind::Bool, Mode::IfNot, 0, 0, true},
        {"bool IfNot true", Kind::Bool, Mode::IfNot, 0, 1, false},
        {"trigger If set", Kind::Trigger, Mode::If, 0, 1, true},
        {"trigger IfNot unset", Kind::Trigger, Mode::IfNot, 0, 0, true},
        {"int Greater above", Kind::Int, Mode::Greater, 3, 4, true},
        {"int Greater equal", Kind::Int, Mode::Greater, 3, 3, false},
        {"int Less below", Kind::Int, Mode::Less, 3, 2, true},
        {"int Less equal", Kind::Int, Mode::Less, 3, 3, false},
        {"int Equals equal", Kind::Int, Mode::Equals, 3, 3, true},
        {"int Equals other", Kind::Int, Mode::Equals, 3, 4, false},
        {"int NotEqual other", Kind::Int, Mode::NotEqual, 3, 4, true},
        {"int NotEqual equal", Kind::Int, Mode::NotEqual, 3, 3, false},
        {"float Greater above", Kind::Float, Mode::Greater, 0.5f, 0.6f, true},
        {"float Greater equal", Kind::Float, Mode::Greater, 0.5f, 0.5f, false},
        {"float Less below", Kind::Float, Mode::Less, 0.5f, 0.4f, true},
        {"float Less equal", Kind::Float, Mode::Less, 0.5f, 0.5f, false},
        {"float Equals equal", Kind::Float, Mode::Equals, 0.25f, 0.25f, true},
        {"float NotEqual equal", Kind::Float, Mode::NotEqual, 0.25f, 0.25f, false},
    };
    for (const ConditionCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so no parameter value or state carries over from the one
        // before.
        Rig rig;
        rig.controller.parameters = {Param("p", c.kind)};
        rig.controller.states = {State("From"), State("To")};
        rig.controller.transitions = {Go("From", "To", {If("p", c.mode, c.threshold)})};
        rig.Start();
        // The setter has to match the parameter's kind, because a setter of the wrong kind changes
        // nothing and the case would then test the default value.
        switch (c.kind) {
            case Kind::Trigger:
                // A value of 0 means the trigger is left unset, which is how a new one starts.
                if (c.value != 0) rig.animator->SetTrigger("p");
                break;
            case Kind::Bool:
                rig.animator->SetBool("p", c.value != 0);
                break;
            case Kind::Int:
                rig.animator->SetInteger("p", static_cast<int>(c.value));
                break;
            case Kind::Float:
                rig.animator->SetFloat("p", c.value);
                break;
        }
        rig.Frames(1);
        EXPECT_EQ(rig.State(), c.fires ? "To" : "From");
    }
}

TEST(Animator, EveryConditionOfATransitionMustHold) {
    Rig rig;
    rig.controller.parameters = {Param("armed", Kind::Bool), Param("ammo", Kind::Int)};
    rig.controller.states = {State("Idle"), State("Shoot")};
    // The conditions are joined with "and". With armed true and ammo still 0, the second one fails
    // because 0 is not greater than 0; at 5 both hold and the transition fires.
    rig.controller.transitions = {Go("Idle", "Shoot", {If("armed"), If("ammo", Mode::Greater, 0)})};
    rig.Start();
    rig.animator->SetBool("armed", true);
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "Idle");
    rig.animator->SetInteger("ammo", 5);
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "Shoot");
}

// ---------------------------------------------------------------------------------------------
// Exit time
// ---------------------------------------------------------------------------------------------

struct ExitCase {
    const char* what;
    bool loop;
    // May be above 1 for a looping clip: 1.25 lies a quarter of the way into the second pass.
    float exitTime;
    double conditionFrom;   // seconds at which the transition's bool is set; < 0: no condition
    double expectedSwitch;  // seconds of the source state at which it leaves; < 0: never
};

// Steps frame by frame and records the first frame that ends in B. In the waiting case, frame 16
// ends at 0.5 s with the bool still false, the bool is set before frame 17, and the exit time
// comes round again at 1.5 s, the end of frame 48. In the last case the clip does not loop, so the
// moment missed at 0.5 s does not return.
TEST(Animator, ExitTimeTransitionsFireWhenTheSourceReachesIt) {
    const ExitCase cases[] = {
        {"clip that stops, no condition", false, 0.75f, -1, 0.75},
        {"looping, exit time inside a pass: a condition true just after waits a pass", true, 0.5f,
         0.5, 1.5},
        {"looping, exit time past the first pass: once", true, 1.25f, -1, 1.25},
        {"clip that stops, condition false at the moment: never", false, 0.5f, 0.625, -1},
    };
    for (const ExitCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        // A negative time means the transition has an exit time and no conditions. The "ok"
        // parameter is still declared then, but nothing tests it.
        const bool conditioned = c.conditionFrom >= 0;
        rig.controller.parameters = {Param("ok", Kind::Bool)};
        rig.controller.states = {State("A", Clip(1.0f, c.loop)), State("B", Clip(2.0f, true))};
        rig.controller.transitions = {
            Go("A", "B", conditioned ? std::vector{If("ok")} : std::vector<AnimatorCondition>{},
               c.exitTime)};
        rig.Start();
        int switchedAt = -1;
        // 96 frames are 3 s, twice the latest expected switch, so a transition that has not fired
        // by then counts as one that does not fire.
        for (int frame = 1; frame <= 96 && switchedAt < 0; ++frame) {
            // (frame - 1) * kDt is the time at which this frame starts. The bool is set before the
            // frame runs, so the first frame that can see it is the one starting at conditionFrom:
            // for 0.5 s that is frame 17.
            if (conditioned && (frame - 1) * kDt >= c.conditionFrom)
                rig.animator->SetBool("ok", true);
            rig.Frames(1);
            if (rig.State() == "B") switchedAt = frame;
        }
        if (c.expectedSwitch < 0) {
            EXPECT_EQ(switchedAt, -1);
            continue;
        }
        // Fatal on purpose: with switchedAt still -1 the checks below would only add misleading
        // failures.
        ASSERT_GT(switchedAt, 0);
        // Frame 24 ends at 24/32 = 0.75 s. The product is exact in binary, so one frame early or
        // late shows up as a clear mismatch.
        EXPECT_DOUBLE_EQ(switchedAt * kDt, c.expectedSwitch) << "the frame that reaches it";
        // The crossing is exact here, so the whole frame went to A; a longer frame would carry
        // its rest into B (checked below).
        EXPECT_FLOAT_EQ(rig.Normalized(), 0.0f);
    }
}

// B lasts 2 s so that the carried time and its normalized value differ. The leftover 0.0625 s must
// read 0.03125; dropping it would give 0, and forgetting to divide by B's length would give
// 0.0625.
TEST(Animator, TheRestOfTheFramePastTheExitTimePlaysTheNextState) {
    Rig rig;
    rig.controller.states = {State("A", Clip(1.0f, false)), State("B", Clip(2.0f, false))};
    rig.controller.transitions = {Go("A", "B", {}, 0.5f)};
    rig.Start();
    rig.engine.RunFrame(0.25);
    rig.engine.RunFrame(0.3125);  // reaches 0.5 after 0.25 s of this frame; 0.0625 s are left
    EXPECT_EQ(rig.State(), "B");
    EXPECT_FLOAT_EQ(rig.Normalized(), 0.0625f / 2.0f);
}

// ---------------------------------------------------------------------------------------------
// Any State
// ---------------------------------------------------------------------------------------------

TEST(Animator, AnyStateTransitionsLeaveEveryStateAndComeFirst) {
    Rig rig;
    rig.controller.parameters = {Param("run", Kind::Bool), Param("hit", Kind::Trigger)};
    rig.controller.states = {State("Idle"), State("Run"), State("Hit", Clip(1.0f, false))};
    rig.controller.transitions = {Go("Idle", "Run", {If("run")}),
                                  Go(std::string(kAnyState), "Hit", {If("hit")}),
                                  Go("Hit", "Idle", {}, 1.0f)};
    rig.Start();

    // Both ways out of Idle are open in the same frame. The transition to Run stands first in the
    // list, so reaching Hit shows that the any-state rule outweighs list order.
    rig.animator->SetBool("run", true);
    rig.animator->SetTrigger("hit");
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "Hit") << "any-state transitions are tested before the state's own";

    // Eight frames are 0.25 s, well short of the exit time at 1.0 that leads from Hit back to
    // Idle.
    rig.Frames(8);
    const float before = rig.Normalized();
    rig.animator->SetTrigger("hit");
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "Hit");
    EXPECT_GT(rig.Normalized(), before) << "without canTransitionToSelf it does not restart";
    EXPECT_TRUE(rig.animator->GetBool("hit")) << "and the trigger is not consumed";

    // Clears the trigger that the blocked transition left set, so the next switch to Hit comes
    // from the SetTrigger below.
    rig.animator->ResetTrigger("hit");
    rig.animator->Play("Run");
    rig.animator->SetTrigger("hit");
    rig.Frames(1);
    EXPECT_EQ(rig.State(), "Hit") << "from another state too";

    // Index 1 is the any-state transition in the list above; adding a transition before it would
    // change which one this line edits.
    rig.controller.transitions[1].canTransitionToSelf = true;
    // Links again after the edit but does not rebind, so the animator stays in Hit and keeps its
    // clock.
    rig.controller.Link();
    rig.Frames(8);
    rig.animator->SetTrigger("hit");
    rig.Frames(1);
    // The restart happens before the frame's time is played, which leaves 1/32 in a 1 s state. Had
    // it run on, the clock would be near 10/32: the frame that entered Hit, the eight after it and
    // this one.
    EXPECT_FLOAT_EQ(rig.Normalized(), static_cast<float>(kDt)) << "restarted, then one frame";
}

// ---------------------------------------------------------------------------------------------
// Play, Rebind, speed, enabled switch
// ---------------------------------------------------------------------------------------------

TEST(Animator, PlaySwitchesAtOnceAndRebindRestoresDefaults) {
    Rig rig;
    // The defaults are set before the parameters are copied into the controller; later changes to
    // these locals would not reach it.
    AnimatorParameter flag = Param("flag", Kind::Bool);
    flag.defaultBool = true;
    AnimatorParameter pace = Param("pace", Kind::Float);
    pace.defaultFloat = 1.5f;
    rig.controller.parameters = {flag, pace};
    rig.controller.states = {State("Idle"), State("Wave", Clip(2.0f, false))};
    rig.controller.defaultState = "Idle";
    rig.Start();

    // The second argument is a normalized start time: 0.25 of the 2 s clip is 0.5 s in.
    rig.animator->Play("Wave", 0.25f);
    EXPECT_EQ(rig.State(), "Wave") << "before any frame";
    EXPECT_FLOAT_EQ(rig.Normalized(), 0.25f);
    EXPECT_FLOAT_EQ(rig.animator->GetCurrentStateInfo().length, 2.0f);

    LogCapture log;
    rig.animator->Play("Nope");
    EXPECT_EQ(rig.State(), "Wave");
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u);

    // Moves both parameters and the clock away from their defaults, so that the checks after
    // Rebind cannot pass by accident.
    rig.animator->SetBool("flag", false);
    rig.animator->SetFloat("pace", 9.0f);
    rig.Frames(4);
    rig.animator->Rebind();
    EXPECT_EQ(rig.State(), "Idle");
    EXPECT_FLOAT_EQ(rig.Normalized(), 0.0f);
    EXPECT_TRUE(rig.animator->GetBool("flag"));
    EXPECT_FLOAT_EQ(rig.animator->GetFloat("pace"), 1.5f);
}

struct FreezeCase {
    const char* what;
    // A plain function pointer: the lambdas in the table convert to it because they capture
    // nothing, and they reach the objects through the rig they are given.
    void (*change)(Rig& rig);
    float expectedNormalized;  // after 8 frames of 1/32 s in a 1 s state
};

// Eight frames of 1/32 s are 0.25 s, so speed 1 ends at 0.25 and speed 2 at 0.5. Each of the other
// cases must hold the clock at 0.
TEST(Animator, SpeedAndTheEnabledSwitchControlTheClock) {
    const FreezeCase cases[] = {
        {"speed 1", [](Rig&) {}, 0.25f},
        {"animator speed 2", [](Rig& r) { r.animator->speed = 2.0f; }, 0.5f},
        {"animator speed 0", [](Rig& r) { r.animator->speed = 0.0f; }, 0.0f},
        {"state speed 0", [](Rig& r) { r.controller.states[0].speed = 0.0f; }, 0.0f},
        {"disabled animator", [](Rig& r) { r.animator->SetEnabled(false); }, 0.0f},
        {"inactive object", [](Rig& r) { r.object->SetActive(false); }, 0.0f},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.controller.states = {State("Loop", Clip(1.0f, true))};
        rig.Start();
        // Runs after Start, so the state speed is edited in a controller that is already bound.
        // The animator has to notice that edit, as well as changes to its own speed.
        c.change(rig);
        rig.Frames(8);
        EXPECT_FLOAT_EQ(rig.Normalized(), c.expectedNormalized);
    }
}

TEST(Animator, AReenabledAnimatorGoesOnWhereItStopped) {
    Rig rig;
    rig.controller.states = {State("Loop", Clip(1.0f, true))};
    rig.Start();
    rig.Frames(4);
    rig.animator->SetEnabled(false);
    rig.Frames(4);
    rig.animator->SetEnabled(true);
    rig.Frames(4);
    // Of twelve frames only the eight enabled ones count, which gives 0.25. Restarting on enable
    // would give 0.125, and a clock that ran on while disabled 0.375.
    EXPECT_FLOAT_EQ(rig.Normalized(), 0.25f);
}

// ---------------------------------------------------------------------------------------------
// Hashes
// ---------------------------------------------------------------------------------------------

TEST(Animator, HashesAreFnv1aAndAddressTheSameParametersAsNames) {
    // Checked by the compiler, so StringToHash must stay usable in constant expressions. The cast
    // is needed because hashes are returned as int and this value is too large for a positive one.
    static_assert(Animator::StringToHash("") == static_cast<int>(2166136261u));
    // Compared as unsigned, because a hash with the top bit set is negative as an int.
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("a")), 0xE40C292Cu);
    EXPECT_EQ(static_cast<uint32_t>(Animator::StringToHash("foobar")), 0xBF9CF968u);

    Rig rig;
    rig.controller.parameters = {Param("Run", Kind::Bool), Param("Lane", Kind::Int),
                                 Param("Pace", Kind::Float), Param("Jump", Kind::Trigger)};
    rig.controller.states = {State("Idle"), State("Air")};
    rig.controller.transitions = {Go("Idle", "Air", {If("Jump")})};
    rig.Start();
    Animator& a = *rig.animator;
    const int run = Animator::StringToHash("Run");
    const int lane = Animator::StringToHash("Lane");
    const int pace = Animator::StringToHash("Pace");

    // Each value is written one way and read the other, by hash and then by name or the reverse,
    // so both must lead to the same parameter.
    a.SetBool(run, true);
    a.SetInteger("Lane", 2);
    a.SetFloat(pace, 0.75f);
    EXPECT_TRUE(a.GetBool("Run"));
    EXPECT_EQ(a.GetInteger(lane), 2);
    EXPECT_FLOAT_EQ(a.GetFloat("Pace"), 0.75f);

    a.SetTrigger(Animator::StringToHash("Jump"));
    // GetBool also reads triggers, which lets a test look at one without consuming it.
    EXPECT_TRUE(a.GetBool("Jump"));
    rig.Frames(1);
    EXPECT_TRUE(a.GetCurrentStateInfo().IsName("Air"));
    EXPECT_EQ(a.GetCurrentStateInfo().nameHash, Animator::StringToHash("Air"));
    a.Play(Animator::StringToHash("Idle"));
    EXPECT_EQ(rig.State(), "Idle");

    LogCapture log;
    // "Run" is a bool, so both calls are refused and the value stays true.
    a.SetFloat("Run", 1.0f);  // wrong kind
    a.SetFloat("Run", 1.0f);
    a.SetBool("Nope", true);
    EXPECT_TRUE(a.GetBool("Run")) << "a wrong kind changes nothing";
    EXPECT_FALSE(a.GetBool("Nope"));
    // Four bad calls give two warnings: one for the two writes to "Run", and one for the write and
    // the read of "Nope".
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u) << "each bad name warns once";
}

// ---------------------------------------------------------------------------------------------
// Root motion
// ---------------------------------------------------------------------------------------------

class Mover : public Component, public RootMotionReceiver {
  public:
    // The sum of the deltas reported so far. Over a whole run it has to match the distance the
    // clip walks.
    glm::vec3 moved{0.0f};
    int calls = 0;
    // Adds up the motion without moving the object. With a receiver present the animator leaves
    // the position alone, so the object stays put unless the receiver moves it.
    void OnAnimatorMove(Animator& animator) override {
        moved += animator.DeltaPosition();
        ++calls;
    }
};

struct RootMotionCase {
    const char* what;
    bool applyRootMotion;
    bool receiver;
    float yaw;   // the object's own yaw before it starts, degrees
    int frames;  // of 1/32 s
    glm::vec3 expectedPosition;
    // Only z is compared, and only in cases with a receiver.
    glm::vec3 expectedReceived;
};

TEST(Animator, RootMotionIsReportedAppliedOrLeftToTheCurves) {
    // The clip walks 2 m along +Z per second and loops every second.
    const RootMotionCase cases[] = {
        {"off: the curve sets the position", false, false, 0, 16, {0, 0, 1}, {0, 0, 0}},
        {"on, no receiver: moved by the delta", true, false, 0, 16, {5, 0, 1}, {0, 0, 0}},
        {"on, receiver: reported, not applied", true, true, 0, 16, {5, 0, 0}, {0, 0, 1}},
        {"on, turned object: along its facing", true, false, 90, 16, {6, 0, 0}, {0, 0, 0}},
        {"on, across the loop: no jump back", true, false, 0, 48, {5, 0, 3}, {0, 0, 0}},
    };
    for (const RootMotionCase& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        rig.controller.states = {
            State("Walk", test::ClipFromJson(R"({"length": 1, "loop": true, "curves": [
                {"property": "localPosition.z", "keys": [[0, 0], [1, 2]]}]})"))};
        Mover* mover = c.receiver ? rig.object->AddComponent<Mover>() : nullptr;
        // Starts away from the origin so that the motion has to add to the object's position; the
        // 5 must still be there at the end.
        if (c.applyRootMotion) rig.object->GetTransform().SetLocalPosition({5, 0, 0});
        rig.object->GetTransform().SetLocalEulerAngles({0, c.yaw, 0});
        rig.animator->applyRootMotion = c.applyRootMotion;
        rig.Start();
        rig.Frames(c.frames);
        const glm::vec3 p = rig.object->GetTransform().LocalPosition();
        EXPECT_NEAR(p.x, c.expectedPosition.x, 1e-4f);
        EXPECT_NEAR(p.y, c.expectedPosition.y, 1e-4f);
        EXPECT_NEAR(p.z, c.expectedPosition.z, 1e-4f);
        if (c.applyRootMotion) {
            // Holds the last frame's step only: 2 m/s for 1/32 s is 0.0625 m. The length is
            // compared because the direction depends on the yaw.
            const glm::vec3 step = rig.animator->DeltaPosition();
            EXPECT_NEAR(glm::length(step), 2.0f * kDt, 1e-5f) << "one frame's delta";
        }
        if (mover) {
            // One call for each frame, the first included.
            EXPECT_EQ(mover->calls, c.frames);
            EXPECT_NEAR(mover->moved.z, c.expectedReceived.z, 1e-4f);
        }
    }
}

// The steps follow the heading the object had when the clip began, not its current yaw. Halfway
// through the first case the object faces 45 degrees, yet it still moves along +Z; turning each
// step by the current yaw would bend the path.
TEST(Animator, RootTurnsComeOutAsDeltaRotationAndTurnTheWholePath) {
    // The clip walks 1 m along +Z while it turns 90 degrees to the right.
    struct Case {
        float startYaw;
        glm::vec3 expectedPosition;
        float expectedYaw;
    };
    const Case cases[] = {
        {0, {0, 0, 1}, 90},    // started as the clip starts: the clip's own path
        {90, {1, 0, 0}, 180},  // started turned: the same path, turned with the object
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startYaw);
        Rig rig;
        rig.controller.states = {State("Turn", test::ClipFromJson(R"({"length": 1, "curves": [
            {"property": "localEulerAngles.y", "keys": [[0, 0], [1, 90]]},
            {"property": "localPosition.z", "keys": [[0, 0], [1, 1]]}]})"))};
        rig.object->GetTransform().SetLocalEulerAngles({0, c.startYaw, 0});
        rig.animator->applyRootMotion = true;
        rig.Start();
        // 32 frames are exactly 1 s, the full length of the clip.
        rig.Frames(32);
        const Transform& t = rig.object->GetTransform();
        EXPECT_NEAR(t.LocalPosition().x, c.expectedPosition.x, 1e-4f);
        EXPECT_NEAR(t.LocalPosition().z, c.expectedPosition.z, 1e-4f);
        const glm::quat expected = EulerToQuat({0, c.expectedYaw, 0});
        // A quaternion and its negative are the same rotation, so the absolute value of the dot
        // product is compared with 1.
        EXPECT_NEAR(std::abs(glm::dot(t.LocalRotation(), expected)), 1.0f, 1e-5f);
    }
}

}  // namespace
}  // namespace em
