/*
 * Builds a transition canvas in code, with clips of known length, and checks when the manager
 * shows the cover, runs the requested action and hides the cover again. A request shows the cover
 * within the call, its action runs when the in-clip ends, and the cover goes when the out-clip
 * ends. Time advances in fixed frames, so each moment can be compared with the clip lengths.
 * Further cases overlap two requests, disable the manager midway, start covered or leave a part
 * out.
 */
#include "flow/transition_screen_manager.h"

#include <gtest/gtest.h>

#include "flow/reset.h"
#include "flow_test_graph.h"
#include "foundations/scriptable_event.h"
#include "platform/anim/animation_types.h"
#include "platform/anim/clip_player.h"
#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/ui/canvas.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// A clip of `length` seconds that only scales its object (what it animates does not matter
/// to the manager; only the length does).
ClipRef ClipOfLength(float length) {
    auto clip = std::make_shared<AnimationClip>();
    clip->length = length;
    return ClipRef(std::shared_ptr<const AnimationClip>(clip));
}

// A transition canvas with a cover whose in-clip lasts 0.4 s and out-clip 0.6 s.
struct Transitions {
    flowtest::FlowGraph graph;  // state assets for the state form; they outlive the engine
    Engine engine;
    GameObject* root = nullptr;
    Canvas* canvas = nullptr;
    TransitionScreenManager* manager = nullptr;
    GameObject* cover = nullptr;
    double time = 0.0;

    explicit Transitions(bool outOnAwake = false, bool withCanvas = true, bool withCover = true) {
        root = GameObject::Create("Transition");
        root->SetActive(false);  // fill the fields before anything wakes
        if (withCanvas) canvas = root->AddComponent<Canvas>();
        manager = root->AddComponent<TransitionScreenManager>();
        manager->outOnAwake = outOnAwake;
        if (withCover) {
            cover = GameObject::Create("Cover", &root->GetTransform());
            auto* player = cover->AddComponent<ClipPlayer>();
            // Clips are meant to start through the TransitionScreen, so the player must not start
            // one on its own.
            player->playAutomatically = false;
            player->clips = {NamedClip{"In", ClipOfLength(0.4f)},
                             NamedClip{"Out", ClipOfLength(0.6f)}};
            auto* screen = cover->AddComponent<TransitionScreen>();
            screen->inAnimClip = "In";
            screen->outAnimClip = "Out";
        }
        // The manager wakes here and logs an absent canvas or cover, so a LogCapture meant to see
        // those errors has to exist before this object is constructed.
        root->SetActive(true);
    }
    void Frame() {
        engine.RunFrame(kFrame);
        time += kFrame;
    }
    /// Runs frames until `t` seconds after construction; calls `each` after every frame.
    void RunTo(double t) {
        // The target is absolute on this struct's clock: RunTo(2.2) after RunTo(1.1) runs another
        // 1.1 s, and a time already passed runs no frame. The margin absorbs the rounding of the
        // summed frame times.
        while (time < t - 1e-9)
            Frame();
    }
    // Without a cover this is false, so tests that leave the cover out can still call it.
    bool CoverShown() const { return cover && cover->ActiveSelf(); }
};

TEST(TransitionScreenManager, WakeHidesTheCoverAndTurnsTheCanvasOff) {
    Transitions t;
    EXPECT_FALSE(t.CoverShown());
    EXPECT_FALSE(t.canvas->Enabled());
}

TEST(TransitionScreenManager, ActionAtTheEndOfTheInClipCoverHiddenAtTheEndOfTheOut) {
    Transitions t;
    // The -1 stands for "not yet", so an action that never runs fails the checks below.
    double actionAt = -1.0;
    t.manager->TriggerTransition(std::function<void()>([&] { actionAt = Time::UnscaledNow(); }));
    EXPECT_TRUE(t.canvas->Enabled());
    EXPECT_TRUE(t.CoverShown());
    double hiddenAt = -1.0;
    while (t.time < 1.5) {
        t.Frame();
        if (hiddenAt < 0 && !t.CoverShown()) hiddenAt = t.time;
    }
    // The action lands on a frame, so it may come up to one frame, about 0.017 s, after 0.4 s, but
    // not before it. The hiding is held to the same window after 0.4 + 0.6 = 1.0 s.
    EXPECT_NEAR(actionAt, 0.4, kFrame + 1e-6);
    EXPECT_GE(actionAt, 0.4 - 1e-6);
    EXPECT_NEAR(hiddenAt, 1.0, kFrame + 1e-6);
    EXPECT_GE(hiddenAt, 1.0 - 1e-6);
    EXPECT_TRUE(t.canvas->Enabled()) << "only the cover is hidden afterwards";
    EXPECT_EQ(t.manager->RunningTransitions(), 0);
}

TEST(TransitionScreenManager, WaitsAreInScaledGameTime) {
    Transitions t;
    Time::SetTimeScale(0.5f);
    double actionAt = -1.0;
    t.manager->TriggerTransition(std::function<void()>([&] { actionAt = Time::UnscaledNow(); }));
    // At half speed the full 1.0 s of clips takes 2.0 s of real time, so the cover is gone by 2.2
    // s.
    t.RunTo(2.2);
    EXPECT_NEAR(actionAt, 0.8, kFrame + 1e-6) << "0.4 s of game time at half speed";
    EXPECT_FALSE(t.CoverShown());
}

TEST(TransitionScreenManager, EventAndStateFormsPlayInAndOutWhateverTheirTarget) {
    Transitions t;
    LogCapture log;
    // The cast picks the overload, as a bare nullptr would fit more than one of them.
    t.manager->TriggerTransition(static_cast<ScriptableEvent<void>*>(nullptr));
    EXPECT_TRUE(t.CoverShown());
    t.RunTo(1.1);
    EXPECT_FALSE(t.CoverShown()) << "no event: in and out still play";
    EXPECT_EQ(log.Count(LogLevel::Error), 0u);

    t.manager->TriggerTransition(static_cast<State*>(nullptr));
    // The second transition starts at about 1.1 s and needs 1.0 s, so it has finished by 2.2 s.
    t.RunTo(2.2);
    EXPECT_FALSE(t.CoverShown());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no state machine")) << "logged, and the cover goes";
}

TEST(TransitionScreenManager, TheStateFormRequestsTheStateOnceCovered) {
    Transitions t;
    t.graph.Start(t.engine);
    t.manager->stateMachine = t.graph.top.get();
    // Restarting the clock makes the times below count from the request.
    t.time = 0.0;
    t.manager->TriggerTransition(t.graph.playing);
    // Whole frames overshoot a little: this stops after 23 frames at 0.383 s, still before 0.4 s,
    // and the next call after 26 frames at 0.433 s.
    t.RunTo(0.37);
    EXPECT_EQ(t.graph.Top(), "Menu");
    t.RunTo(0.42);
    EXPECT_EQ(t.graph.Top(), "Playing");

    LogCapture log;
    t.manager->TriggerTransition(t.graph.menu);  // no manual transition Playing -> Menu
    t.RunTo(1.5);
    EXPECT_EQ(t.graph.Top(), "Playing");
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No manual transitions")) << "the machine says so";
    t.RunTo(2.5);
    EXPECT_FALSE(t.CoverShown()) << "in and out played all the same";
}

TEST(TransitionScreenManager, AnEmptyCallbackIsLoggedAndTheCoverStillPlays) {
    Transitions t;
    LogCapture log;
    // The request is not refused: the error is logged within the call, and the cover still goes
    // through both clips.
    t.manager->TriggerTransition(std::function<void()>());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "without a callback"));
    EXPECT_TRUE(t.CoverShown());
    t.RunTo(1.1);
    EXPECT_FALSE(t.CoverShown());
}

TEST(TransitionScreenManager, TwoRequestsAtOnceEachRunTheirActionCoveredAndTheCoverGoes) {
    Transitions t;
    std::vector<std::pair<int, bool>> actions;  // which request, cover shown at that moment
    t.manager->TriggerTransition(std::function<void()>([&] {
        actions.push_back({1, t.CoverShown()});
    }));
    t.RunTo(0.9);  // the first one is in its out-clip, 0.1 s from hiding the cover
    t.manager->TriggerTransition(std::function<void()>([&] {
        actions.push_back({2, t.CoverShown()});
    }));
    // The first request would have hidden the cover at 1.0 s. The second, made at 0.9 s, is
    // covered at 1.3 s and done at 1.9 s, so at 1.2 s the cover must still be up.
    t.RunTo(1.2);
    EXPECT_TRUE(t.CoverShown()) << "the first request must not pull the cover from the second";
    t.RunTo(2.5);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_TRUE(actions[0].second);
    EXPECT_TRUE(actions[1].second);
    EXPECT_FALSE(t.CoverShown());
    EXPECT_EQ(t.manager->RunningTransitions(), 0);
}

TEST(TransitionScreenManager, DisablingMidTransitionDoesNotLeaveTheCoverUp) {
    Transitions t;
    bool ran = false;
    t.manager->TriggerTransition(std::function<void()>([&] { ran = true; }));
    t.RunTo(0.2);
    // Halfway through the in-clip. The cover has to go within this call, because no frame runs
    // before the check.
    t.manager->SetEnabled(false);
    EXPECT_FALSE(t.CoverShown());
    t.manager->SetEnabled(true);
    // Long past the 0.4 s at which the action was due, so a sequence resumed by enabling the
    // manager again would show up in `ran`.
    t.RunTo(1.5);
    EXPECT_FALSE(ran) << "the sequence ended with the component";
    EXPECT_FALSE(t.CoverShown());
}

TEST(TransitionScreenManager, OutOnAwakeStartsCoveredAndAnimatesOut) {
    Transitions t(/*outOnAwake=*/true);
    EXPECT_TRUE(t.canvas->Enabled());
    EXPECT_TRUE(t.CoverShown());
    // There is no in-clip first: the 0.6 s are counted from waking, with 0.55 and 0.65 s on either
    // side.
    t.RunTo(0.55);
    EXPECT_TRUE(t.CoverShown());
    t.RunTo(0.65);
    EXPECT_FALSE(t.CoverShown()) << "hidden once the 0.6 s out-clip has played";
}

TEST(TransitionScreenManager, MissingCoverOrCanvasIsLoggedAndTheActionStillRuns) {
    struct Case {
        bool canvas, cover;
        const char* message;
    };
    const Case cases[] = {{true, false, "no TransitionScreen"}, {false, true, "no Canvas"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Created before the fixture, because the error is logged while the fixture's constructor
        // wakes the manager.
        LogCapture log;
        Transitions t(false, c.canvas, c.cover);
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message));
        bool ran = false;
        t.manager->TriggerTransition(std::function<void()>([&] { ran = true; }));
        t.RunTo(1.2);
        EXPECT_TRUE(ran);
        EXPECT_FALSE(t.CoverShown());
    }
}

TEST(TransitionScreenManager, InstanceIsTheOneInTheSceneAndNeverDangles) {
    Transitions t;
    EXPECT_EQ(TransitionScreenManager::Instance(), t.manager);
    Destroy(t.root);
    // The frame carries out the destruction. From then on `t.manager` and `t.cover` dangle, and
    // Instance() must give null.
    t.Frame();
    EXPECT_EQ(TransitionScreenManager::Instance(), nullptr);
}

TEST(TransitionScreen, AnUnknownClipIsLoggedAndLastsNothing) {
    Transitions t;
    auto* screen = t.cover->GetComponent<TransitionScreen>();
    screen->inAnimClip = "Nope";
    LogCapture log;
    // StartIn and StartOut return the length of the clip they start, in seconds. An unknown clip
    // gives 0, so whoever waits for that length goes on at once.
    EXPECT_EQ(screen->StartIn(), 0.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Nope"));
    EXPECT_NEAR(screen->StartOut(), 0.6f, 1e-6f);
}

}  // namespace
}  // namespace em
