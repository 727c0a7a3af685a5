#include "platform/tween/tween_engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace em {
namespace {

// Records what one tween did, in order: "apply 0.25", "step", "start", "complete".
struct Log {
    std::vector<std::string> events;
    std::optional<float> last;  // last applied progress
    int applies = 0;
    int completes = 0;

    TweenApply Apply() {
        return [this](float p) {
            last = p;
            ++applies;
            events.push_back("apply " + Round(p));
        };
    }
    TweenCallback Note(std::string what) {
        return [this, what] {
            if (what == "complete") ++completes;
            events.push_back(what);
        };
    }
    static std::string Round(float p) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.4g", p);
        return buffer;
    }
};

class TweenEngineTest : public ::testing::Test {
  protected:
    TweenHandle StartLinear(float duration, Log& log) {
        return engine.Start(duration, log.Apply()).SetEase(Ease::Linear);
    }
    // Advances game time only, as a frame with the given time scale 1 would.
    void Step(float dt) { engine.Update(dt, dt); }

    TweenEngine engine;
};

TEST_F(TweenEngineTest, PlaysOnceThenCompletesInOrder) {
    Log log;
    const TweenHandle h =
        engine.Start(2.0f, log.Apply()).OnStep(log.Note("step")).OnComplete(log.Note("complete"));
    EXPECT_TRUE(h.IsActive());
    EXPECT_FALSE(log.last);  // nothing applied before the first Update

    Step(1.0f);
    EXPECT_FLOAT_EQ(*log.last, 0.75f);  // default OutQuad at half time
    EXPECT_FLOAT_EQ(h.Elapsed(), 1.0f);
    EXPECT_FLOAT_EQ(h.Duration(), 2.0f);

    Step(1.5f);  // overshooting the end lands exactly on 1
    EXPECT_EQ(log.last, 1.0f);
    EXPECT_FALSE(h.IsActive());
    EXPECT_EQ(engine.ActiveCount(), 0);
    const std::vector<std::string> expected = {"apply 0.75", "step", "apply 1", "step", "complete"};
    EXPECT_EQ(log.events, expected);

    Step(1.0f);  // finished tweens stay finished
    EXPECT_EQ(log.applies, 2);
    EXPECT_EQ(h.Elapsed(), 0.0f);
}

TEST_F(TweenEngineTest, LoopsAtChosenTimes) {
    struct Probe {
        float time;                  // absolute seconds since start
        std::optional<float> value;  // nullopt: nothing applied yet
    };
    struct Case {
        const char* what;
        int loops;
        LoopType type;
        float delay;
        bool everyLoop;
        Ease ease;
        std::vector<Probe> probes;
        float endTime;
        float endValue;
    };
    // One-second loops throughout.
    const Case cases[] = {
        {"restart x3",
         3,
         LoopType::Restart,
         0,
         false,
         Ease::Linear,
         {{0.25f, 0.25f}, {1.25f, 0.25f}, {2.5f, 0.5f}},
         3.0f,
         1.0f},
        {"yoyo x2 ends where it began",
         2,
         LoopType::Yoyo,
         0,
         false,
         Ease::Linear,
         {{0.25f, 0.25f}, {1.25f, 0.75f}, {1.75f, 0.25f}},
         2.0f,
         0.0f},
        {"yoyo x3 ends at the far end",
         3,
         LoopType::Yoyo,
         0,
         false,
         Ease::Linear,
         {{1.5f, 0.5f}, {2.25f, 0.25f}},
         3.0f,
         1.0f},
        // The way back mirrors the way out: InQuad going back at 1.25 shows InQuad(0.75).
        {"yoyo mirrors the ease",
         2,
         LoopType::Yoyo,
         0,
         false,
         Ease::InQuad,
         {{0.25f, 0.0625f}, {1.25f, 0.5625f}},
         2.0f,
         0.0f},
        // Delay 0.5 before the first loop only: loops run [0.5,1.5) and [1.5,2.5).
        {"first delay only",
         2,
         LoopType::Restart,
         0.5f,
         false,
         Ease::Linear,
         {{0.25f, std::nullopt}, {1.0f, 0.5f}, {1.75f, 0.25f}},
         2.5f,
         1.0f},
        // Delay before every loop: [0.5,1.5) loop, [1.5,2) jumps back and rests at the start,
        // [2,3) loop, [3,3.5) rest, [3.5,4.5) loop.
        {"delay before every loop",
         3,
         LoopType::Restart,
         0.5f,
         true,
         Ease::Linear,
         {{0.25f, std::nullopt},
          {1.0f, 0.5f},
          {1.75f, 0.0f},
          {2.25f, 0.25f},
          {3.25f, 0.0f},
          {4.0f, 0.5f}},
         4.5f,
         1.0f},
        {"yoyo with delay before every loop rests at each turning point",
         2,
         LoopType::Yoyo,
         0.5f,
         true,
         Ease::Linear,
         {{1.25f, 0.75f}, {1.75f, 1.0f}, {2.25f, 0.75f}},
         3.0f,
         0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TweenEngine local;
        Log log;
        const TweenHandle h = local.Start(1.0f, log.Apply())
                                  .SetEase(c.ease)
                                  .SetLoops(c.loops, c.type)
                                  .SetDelay(c.delay, c.everyLoop)
                                  .OnComplete(log.Note("complete"));
        float now = 0.0f;
        for (const Probe& p : c.probes) {
            local.Update(p.time - now, 0.0f);
            now = p.time;
            if (p.value) {
                ASSERT_TRUE(log.last) << "at " << p.time;
                EXPECT_NEAR(*log.last, *p.value, 1e-5f) << "at " << p.time;
            } else {
                EXPECT_FALSE(log.last) << "at " << p.time;
            }
        }
        EXPECT_TRUE(h.IsActive());
        EXPECT_EQ(log.completes, 0);
        local.Update(c.endTime - now + 0.01f, 0.0f);
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(log.completes, 1);
        EXPECT_EQ(log.last, c.endValue);
    }
}

TEST_F(TweenEngineTest, LongStepSkipsWholeLoopsAndAppliesOnce) {
    Log log;
    const TweenHandle forever =
        StartLinear(1.0f, log).SetLoops(-1, LoopType::Yoyo).SetDelay(0.5f, true);
    // Loop k ends at 1.5 + 1.5k: after the tenth (k = 9, at 15) it waits until 15.5.
    Step(15.25f);
    EXPECT_EQ(log.applies, 1);
    EXPECT_EQ(forever.CompletedLoops(), 10);
    EXPECT_EQ(log.last, 0.0f);  // ten yoyo loops: resting back at the start
    Step(0.5f);
    EXPECT_NEAR(*log.last, 0.25f, 1e-4f);  // 0.25 into loop eleven, going out again
    EXPECT_TRUE(forever.IsActive());

    // A hitch of months on a tiny forever loop neither spins nor overflows the loop count.
    Log tiny;
    const TweenHandle fast = StartLinear(0.001f, tiny).SetLoops(-1, LoopType::Yoyo);
    Step(1e7f);
    EXPECT_TRUE(fast.IsActive());
    EXPECT_GE(fast.CompletedLoops(), 0);
    ASSERT_TRUE(tiny.last);
    EXPECT_GE(*tiny.last, 0.0f);
    EXPECT_LE(*tiny.last, 1.0f);

    // A finite loop count is never overrun by the skip.
    Log finite;
    StartLinear(1.0f, finite).SetLoops(4).OnComplete(finite.Note("complete"));
    Step(100.0f);
    EXPECT_EQ(finite.completes, 1);
    EXPECT_EQ(finite.last, 1.0f);
}

TEST_F(TweenEngineTest, KillWithAndWithoutCompleting) {
    struct Case {
        const char* what;
        bool complete;
        int loops;
        LoopType type;
        std::vector<std::string> expected;  // events after the one Update at 0.25
    };
    const Case cases[] = {
        {"stop where it is", false, 1, LoopType::Restart, {}},
        {"complete jumps to the end", true, 1, LoopType::Restart, {"apply 1", "step", "complete"}},
        {"complete after an even yoyo ends at the start",
         true,
         2,
         LoopType::Yoyo,
         {"apply 0", "step", "complete"}},
        {"complete of a forever loop ends at the far end",
         true,
         -1,
         LoopType::Yoyo,
         {"apply 1", "step", "complete"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Log log;
        const TweenHandle h = StartLinear(1.0f, log)
                                  .SetLoops(c.loops, c.type)
                                  .OnStep(log.Note("step"))
                                  .OnComplete(log.Note("complete"));
        Step(0.25f);
        log.events.clear();
        h.Kill(c.complete);
        EXPECT_FALSE(h.IsActive());
        EXPECT_EQ(log.events, c.expected);
        h.Kill(true);  // a dead handle does nothing
        Step(1.0f);
        EXPECT_EQ(log.events, c.expected);
    }
}

TEST_F(TweenEngineTest, CompletingBeforeTheDelayEndsStillStartsFirst) {
    Log log;
    const TweenHandle h = StartLinear(1.0f, log)
                              .SetDelay(2.0f)
                              .OnStart(log.Note("start"))
                              .OnComplete(log.Note("complete"));
    Step(0.5f);
    EXPECT_TRUE(log.events.empty());
    h.Kill(true);
    const std::vector<std::string> expected = {"start", "apply 1", "complete"};
    EXPECT_EQ(log.events, expected);
}

TEST_F(TweenEngineTest, DelayCarriesTheRemainderIntoPlay) {
    Log log;
    const TweenHandle h = StartLinear(1.0f, log).SetDelay(0.5f).OnStart(log.Note("start"));
    Step(0.25f);
    EXPECT_FALSE(log.last);
    EXPECT_TRUE(h.IsPlaying());  // waiting out a delay counts as playing
    Step(0.5f);                  // 0.25 of delay left, 0.25 of play
    EXPECT_FLOAT_EQ(*log.last, 0.25f);
    EXPECT_EQ(log.events.front(), "start");
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.25f);
}

TEST_F(TweenEngineTest, KillAllByTarget) {
    Log a, b, c, untargeted;
    StartLinear(1.0f, a).SetTarget(7).OnComplete(a.Note("complete"));
    StartLinear(1.0f, b).SetTarget(7).OnComplete(b.Note("complete"));
    const TweenHandle other = StartLinear(1.0f, c).SetTarget(8).OnComplete(c.Note("complete"));
    const TweenHandle none = StartLinear(1.0f, untargeted);

    EXPECT_EQ(engine.KillAll(0, true), 0);  // 0 means "no target", never "all"
    EXPECT_EQ(engine.KillAll(7, true), 2);
    EXPECT_EQ(a.completes + b.completes, 2);
    EXPECT_EQ(a.last, 1.0f);
    EXPECT_TRUE(other.IsActive());
    EXPECT_TRUE(none.IsActive());

    EXPECT_EQ(engine.KillAll(8, false), 1);
    EXPECT_EQ(c.completes, 0);
    EXPECT_FALSE(c.last);
    EXPECT_EQ(engine.KillAll(8, false), 0);
    EXPECT_EQ(engine.ActiveCount(), 1);
}

TEST_F(TweenEngineTest, KillAllLeavesTweensItsCallbacksStart) {
    Log first, replacement;
    TweenHandle started;
    StartLinear(1.0f, first).SetTarget(3).OnComplete([&] {
        started = StartLinear(1.0f, replacement).SetTarget(3);
    });
    EXPECT_EQ(engine.KillAll(3, true), 1);
    EXPECT_TRUE(started.IsActive());
}

TEST_F(TweenEngineTest, RealTimeTweensIgnoreTheTimeScale) {
    Log game, real;
    const TweenHandle g = StartLinear(1.0f, game);
    const TweenHandle r = StartLinear(1.0f, real).SetRealTime(true);
    engine.Update(0.0f, 0.5f);  // time scale 0: paused game, menus still animate
    EXPECT_FALSE(game.last);
    EXPECT_EQ(g.Elapsed(), 0.0f);
    EXPECT_FLOAT_EQ(*real.last, 0.5f);
    engine.Update(0.25f, 0.125f);  // slow motion: scaled time runs slower than real time
    EXPECT_FLOAT_EQ(*game.last, 0.25f);
    EXPECT_FLOAT_EQ(*real.last, 0.625f);
    EXPECT_TRUE(r.IsActive());
}

TEST_F(TweenEngineTest, PauseStopsTheClock) {
    Log log;
    const TweenHandle h = StartLinear(1.0f, log);
    Step(0.25f);
    h.Pause();
    EXPECT_FALSE(h.IsPlaying());
    EXPECT_TRUE(h.IsActive());
    Step(0.5f);
    EXPECT_EQ(log.applies, 1);
    h.Play();
    Step(0.25f);
    EXPECT_FLOAT_EQ(*log.last, 0.5f);
}

TEST_F(TweenEngineTest, CallbacksStartingTweensDuringUpdateBeginNextUpdate) {
    Log first;
    Log chained;
    std::vector<TweenHandle> burst;
    TweenHandle next;
    const TweenHandle firstHandle = StartLinear(1.0f, first).OnComplete([&] {
        next = StartLinear(1.0f, chained);
        // Enough to grow the pool while the engine walks it.
        for (int i = 0; i < 600; ++i)
            burst.push_back(engine.Start(1.0f, [](float) {}));
    });
    Step(1.0f);
    EXPECT_FALSE(firstHandle.IsActive());
    EXPECT_TRUE(next.IsActive());
    EXPECT_FALSE(chained.last);  // born this Update: does not move until the next
    EXPECT_EQ(engine.ActiveCount(), 601);
    Step(0.5f);
    EXPECT_FLOAT_EQ(*chained.last, 0.5f);
    EXPECT_FLOAT_EQ(burst.back().Elapsed(), 0.5f);
}

TEST_F(TweenEngineTest, CallbacksKillingTweensDuringUpdate) {
    Log victim, self, reborn;
    TweenHandle victimHandle;
    TweenHandle selfHandle;
    // The killer sits in an earlier slot than its victim, so the victim is still to come in
    // the same pass.
    engine.Start(1.0f, [&](float) { victimHandle.Kill(false); });
    victimHandle = StartLinear(1.0f, victim);
    selfHandle = engine.Start(1.0f, [&](float p) {
        self.last = p;
        selfHandle.Kill(false);  // killing itself from inside its own apply
        engine.Start(1.0f, reborn.Apply()).SetEase(Ease::Linear);  // must not reuse this slot
    });
    Step(0.5f);
    EXPECT_FALSE(victim.last);
    EXPECT_FALSE(victimHandle.IsActive());
    EXPECT_FALSE(selfHandle.IsActive());
    EXPECT_TRUE(self.last);
    Step(0.25f);
    EXPECT_FLOAT_EQ(*reborn.last, 0.25f);
}

TEST_F(TweenEngineTest, StaleHandlesNeverReachANewTweenInTheirSlot) {
    Log old, fresh;
    const TweenHandle stale = StartLinear(1.0f, old);
    Step(2.0f);
    const TweenHandle reuse = StartLinear(1.0f, fresh);  // takes the freed slot
    EXPECT_FALSE(stale.IsActive());
    stale.Kill(true);
    stale.Pause();
    EXPECT_EQ(stale.Duration(), 0.0f);
    EXPECT_TRUE(reuse.IsPlaying());
    Step(0.5f);
    EXPECT_FLOAT_EQ(*fresh.last, 0.5f);
    EXPECT_FALSE(stale == reuse);
    EXPECT_FALSE(TweenHandle().IsActive());
}

TEST_F(TweenEngineTest, PoolIsReusedInSteadyState) {
    engine.Reserve(300);
    const size_t capacity = engine.Capacity();
    EXPECT_GE(capacity, 300u);
    for (int round = 0; round < 50; ++round) {
        for (int i = 0; i < 200; ++i)
            engine.Start(0.1f, [](float) {});
        Step(0.2f);
    }
    EXPECT_EQ(engine.Capacity(), capacity);
    EXPECT_EQ(engine.ActiveCount(), 0);
}

TEST_F(TweenEngineTest, SpeedBasedDurationComesFromTheDistance) {
    Log log;
    TweenHandle h;
    // 2 units per second over a distance the wrapper learns only when the tween starts.
    h = StartLinear(2.0f, log).SetSpeedBased(true).SetDelay(0.5f).OnStart(
        [&] { h.SetDistance(4.0f); });
    Step(0.5f + 1.0f);
    EXPECT_FLOAT_EQ(h.Duration(), 2.0f);
    EXPECT_FLOAT_EQ(*log.last, 0.5f);

    // No speed: nothing to wait for, it completes at once instead of dividing by zero.
    Log still;
    StartLinear(0.0f, still)
        .SetSpeedBased(true)
        .SetDistance(3.0f)
        .OnComplete(still.Note("complete"));
    Step(0.01f);
    EXPECT_EQ(still.completes, 1);
}

TEST_F(TweenEngineTest, BeginHookRunsOnceWhenTheDelayEndsAndSetsTheDistance) {
    Log log;
    int begins = 0;
    // The begin hook measures 3 units: at 2 units per second one loop lasts 1.5 s.
    const TweenHandle h = engine
                              .Start(2.0f, log.Apply(),
                                     [&] {
                                         ++begins;
                                         log.events.push_back("begin");
                                         return 3.0f;
                                     })
                              .SetEase(Ease::Linear)
                              .SetSpeedBased(true)
                              .SetLoops(2)
                              .SetDelay(0.5f, true)
                              .OnStart(log.Note("start"));
    Step(0.25f);
    EXPECT_EQ(begins, 0) << "still waiting: the start value is not read yet";
    Step(0.25f + 0.75f);
    EXPECT_EQ(begins, 1);
    EXPECT_FLOAT_EQ(h.Duration(), 1.5f);
    EXPECT_NEAR(*log.last, 0.5f, 1e-5f);
    Step(1.0f);  // the second loop's delay: begin is not called again
    Step(2.0f);
    EXPECT_EQ(begins, 1);
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "begin");
    EXPECT_EQ(log.events[1], "start");

    // Completed by a kill before its delay ends, a tween still reads its start first.
    int early = 0;
    const TweenHandle k = engine
                              .Start(
                                  1.0f, [](float) {}, [&] { return float(++early); })
                              .SetDelay(5.0f);
    k.Kill(true);
    EXPECT_EQ(early, 1);

    // A hook that kills its own tween stops it before anything is applied.
    Log killed;
    TweenHandle self;
    self = engine.Start(1.0f, killed.Apply(), [&] {
        self.Kill();
        return 1.0f;
    });
    Step(0.5f);
    EXPECT_FALSE(self.IsActive());
    EXPECT_EQ(killed.applies, 0);
}

TEST_F(TweenEngineTest, DelayEveryLoopRestsAtTheCurvesStartValue) {
    // An idle pulse: the curve starts at 0.2, so each loop jumps back to 0.2 and waits there.
    const AnimationCurve pulse = AnimationCurve::Linear(0.0f, 0.2f, 2.0f, 1.0f);
    Log log;
    engine.Start(1.0f, log.Apply()).SetEase(pulse).SetLoops(-1).SetDelay(1.0f, true);
    Step(1.5f);
    const float mid = *log.last;
    Step(0.75f);  // 0.25 s into the rest after the first pulse
    EXPECT_NEAR(*log.last, 0.2f, 1e-5f);
    Step(0.5f);  // still resting
    EXPECT_NEAR(*log.last, 0.2f, 1e-5f);
    Step(0.75f);  // half-way through the second pulse, as in the first
    EXPECT_NEAR(*log.last, mid, 1e-5f);
}

TEST_F(TweenEngineTest, CurveEaseIsStretchedOverTheTween) {
    Log log;
    // Smoothstep keyed from t = 1 to 3 and rising to 2: the tween plays the whole curve.
    const TweenHandle h =
        engine.Start(1.0f, log.Apply()).SetEase(AnimationCurve::EaseInOut(1, 0, 3, 2));
    Step(0.25f);
    EXPECT_NEAR(*log.last, 2 * 0.15625f, 1e-5f);  // 3s^2 - 2s^3 at s = 1/4
    h.Kill(true);
    EXPECT_FLOAT_EQ(*log.last, 2.0f);  // the end is the curve's last value
}

TEST_F(TweenEngineTest, ZeroAndInvalidDurationsCompleteOnTheFirstUpdate) {
    for (float duration : {0.0f, -1.0f, std::nanf("")}) {
        Log log;
        StartLinear(duration, log).OnComplete(log.Note("complete"));
        Step(0.016f);
        EXPECT_EQ(log.completes, 1);
        EXPECT_EQ(log.last, 1.0f);
    }
    // Frozen time freezes even an instant tween: nothing moves at time scale 0.
    Log frozen;
    StartLinear(0.0f, frozen);
    engine.Update(0.0f, 0.016f);
    EXPECT_FALSE(frozen.last);
}

TEST_F(TweenEngineTest, UpdateFromInsideACallbackIsRefused) {
    Log log;
    int nested = 0;
    StartLinear(1.0f, log).OnStep([&] {
        ++nested;
        engine.Update(1.0f, 1.0f);
    });
    Step(0.25f);
    EXPECT_EQ(nested, 1);
    EXPECT_FLOAT_EQ(*log.last, 0.25f);
}

TEST_F(TweenEngineTest, ClearKillsEverythingWithoutCompleting) {
    Log a, b;
    StartLinear(1.0f, a).OnComplete(a.Note("complete"));
    StartLinear(1.0f, b).SetDelay(1.0f).OnComplete(b.Note("complete"));
    engine.Clear();
    EXPECT_EQ(engine.ActiveCount(), 0);
    Step(5.0f);
    EXPECT_EQ(a.completes + b.completes, 0);
}

// A body kept in a tween's slot: begins, applies, outlives the completion callback, and is
// destroyed exactly once whichever way the tween ends (completed, killed, the engine gone).
TEST(TweenBody, LivesInItsSlotUntilTheTweenEnds) {
    struct Body {
        std::shared_ptr<int> alive;  // use_count counts living copies
        std::vector<std::string>* events;
        float Begin() {
            events->push_back("begin");
            return 2.0f;
        }
        void Apply(float p) { events->push_back("apply " + Log::Round(p)); }
    };
    enum class End { Complete, Kill, KillCompleting, EngineGone };
    for (End end : {End::Complete, End::Kill, End::KillCompleting, End::EngineGone}) {
        SCOPED_TRACE(static_cast<int>(end));
        auto alive = std::make_shared<int>(0);
        std::vector<std::string> events;
        long countAtComplete = 0;
        {
            TweenEngine engine;
            const TweenHandle h =
                engine.StartBody(1.0f, Body{alive, &events}).SetEase(Ease::Linear).OnComplete([&] {
                    countAtComplete = alive.use_count();
                });
            engine.Update(0.5f, 0.5f);
            EXPECT_EQ(alive.use_count(), 2);
            if (end == End::Complete) engine.Update(1.0f, 1.0f);
            if (end == End::Kill) h.Kill(false);
            if (end == End::KillCompleting) h.Kill(true);
            if (end != End::EngineGone) {
                EXPECT_EQ(alive.use_count(), 1);
            }
        }
        EXPECT_EQ(alive.use_count(), 1);
        const bool completed = end == End::Complete || end == End::KillCompleting;
        EXPECT_EQ(countAtComplete, completed ? 2 : 0);  // the body still there for the callback
        std::vector<std::string> expected{"begin", "apply 0.5"};
        if (completed) expected.push_back("apply 1");
        EXPECT_EQ(events, expected);
    }
}

// A body without Begin leaves the distance to the caller; a slot recycled for a plain tween
// carries nothing of the body before it.
TEST(TweenBody, WithoutBeginAndSlotReuse) {
    struct Body {
        float* out;
        void Apply(float p) { *out = p; }
    };
    TweenEngine engine;
    float value = -1.0f;
    engine.StartBody(2.0f, Body{&value})
        .SetSpeedBased(true)
        .SetDistance(4.0f)
        .SetEase(Ease::Linear);
    engine.Update(1.0f, 1.0f);  // 4 units at 2 per second: half way
    EXPECT_FLOAT_EQ(value, 0.5f);
    engine.Update(1.0f, 1.0f);
    EXPECT_FLOAT_EQ(value, 1.0f);
    Log log;
    engine.Start(1.0f, log.Apply()).SetEase(Ease::Linear);
    engine.Update(0.25f, 0.25f);
    EXPECT_FLOAT_EQ(*log.last, 0.25f);
    EXPECT_FLOAT_EQ(value, 1.0f);
}

}  // namespace
}  // namespace em
