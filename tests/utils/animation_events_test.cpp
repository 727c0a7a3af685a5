#include "utils/animation_events.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "utils/utils_types.h"

namespace em {
namespace {

struct Counter {
    int calls = 0;
    void Hit() { ++calls; }
    // Handlers made from the same counter compare equal, which both the duplicate registration and
    // the removal below depend on.
    VoidHandler Handler() { return VoidHandler::Method<&Counter::Hit>(*this); }
};

class AnimationEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterUtilsTypes();
        events = GameObject::Create("Hero")->AddComponent<AnimationEvents>();
        // Records the name of each event played, including those without callbacks of their own.
        events->onEventPlayed.AddListener([this](std::string name) { played.push_back(name); });
    }
    Engine engine;
    AnimationEvents* events = nullptr;
    std::vector<std::string> played;
};

TEST_F(AnimationEventsTest, PlayEventLogsTellsTheListThenTheNamesCallbacksOnce) {
    LogCapture log;
    events->debug = true;
    events->PlayEvent("Nobody");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Animation Event Nobody played on Hero"));
    EXPECT_EQ(played, std::vector<std::string>{"Nobody"}) << "told even without listeners";

    Counter a, b;
    events->AddListener("Hit", a.Handler());
    events->AddListener("Hit", a.Handler());
    events->AddListener("Hit", b.Handler());
    events->PlayEvent("Hit");
    EXPECT_EQ(a.calls, 1) << "an equal callback is registered once";
    EXPECT_EQ(b.calls, 1);
    events->RemoveListener("Hit", a.Handler());
    // Removing from a name that was never registered must do no harm.
    events->RemoveListener("Missing", a.Handler());
    events->PlayEvent("Hit");
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 2);
}

// A callback may end other listeners of its own event (a blow that ends the swing of another
// tool) or add new ones. An ended listener is not called after its end: with a call of the list
// as copied when the event came, the second one below ran on freed memory (the address
// sanitizer's catch). One added during the event waits for the next.
TEST_F(AnimationEventsTest, ListenersEndedOrAddedByACallbackAreLeftOutOfThatEvent) {
    struct Held {
        Counter counter;
        AnimationEventListener listener;
        explicit Held(AnimationEvents& e) : listener(e, "Hit", counter.Handler()) {}
    };
    struct Ender {
        AnimationEvents* events;
        std::unique_ptr<Held>* victim;
        Counter* late;
        int calls = 0;
        void End() {
            ++calls;
            victim->reset();
            events->AddListener("Hit", late->Handler());
        }
    };
    std::unique_ptr<Held> held;
    Counter late;
    Ender ender{events, &held, &late};
    events->AddListener("Hit", VoidHandler::Method<&Ender::End>(ender));
    held = std::make_unique<Held>(*events);
    events->PlayEvent("Hit");
    EXPECT_EQ(ender.calls, 1);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(late.calls, 0) << "added during the event: called from the next one";
    EXPECT_EQ(events->Actions().at("Hit").size(), 2u) << "the ended one's place is gone";
    events->PlayEvent("Hit");
    EXPECT_EQ(late.calls, 1);
    EXPECT_EQ(events->Actions().at("Hit").size(), 2u) << "added once";
}

TEST_F(AnimationEventsTest, WaitingEndsOnTheEventOrARealTimeTimeoutAndUnregisters) {
    struct Case {
        float timeout;
        bool fire;
        int framesToEnd;  // -1: never ends
    };
    // A timeout of 0 means no time limit: the first case ends only because the event fires, the
    // third never ends. Half a second at 60 frames per second is 30 frames.
    const Case cases[] = {{0.0f, true, 1}, {0.5f, false, 30}, {0.0f, false, -1}};
    LogCapture quiet;  // no animator here: the trigger is only warned about
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "timeout " << c.timeout << " fire " << c.fire);
        Time::SetTimeScale(0.0f);  // the time-out counts real time
        bool ended = false;
        struct Runner : Component {};
        auto* runner = GameObject::Create("Runner")->AddComponent<Runner>();
        // The arguments are copied into the coroutine's frame, but done still points at the loop's
        // local flag, so a wait that never ends has to be stopped before the flag goes out of
        // scope.
        auto wait = [](AnimationEvents* e, float timeout, bool* done) -> Sequence {
            co_await e->SetTriggerAndWaitEvent("Swing", "Hit", timeout);
            *done = true;
        };
        runner->StartSequence(wait(events, c.timeout, &ended));
        // The callback is registered as soon as the sequence starts, before a frame runs, so an
        // event played right away is not missed.
        EXPECT_EQ(events->Actions().at("Hit").size(), 1u);
        if (c.fire) events->PlayEvent("Hit");
        int frames = 0;
        // The cap of 100 frames, about 1.7 seconds, lets the case without an end leave the loop.
        while (!ended && frames < 100) {
            engine.RunFrame(1.0 / 60.0);
            ++frames;
        }
        if (c.framesToEnd < 0) {
            EXPECT_FALSE(ended);
            // Destroying the component that runs the sequence is how the endless wait is stopped;
            // the frame completes it.
            Destroy(&runner->GetGameObject());
            engine.RunFrame(1.0 / 60.0);
        } else {
            EXPECT_TRUE(ended);
            EXPECT_NEAR(frames, c.framesToEnd, 1);
        }
        ASSERT_TRUE(events->Actions().count("Hit")) << "the list stays, even empty";
        EXPECT_TRUE(events->Actions().at("Hit").empty()) << "its callback is gone however it ended";
        events->PlayEvent("Hit");  // a stopped wait left nothing dangling behind
    }
}

TEST_F(AnimationEventsTest, AWaitOnAnotherComponentEndsWhenTheEventsComponentIsDestroyed) {
    // The wait runs on the runner's sequence; the events' object goes first. Under the address
    // sanitizer a wait that still held the destroyed component would read freed memory here.
    LogCapture quiet;  // no animator: the trigger is only warned about
    for (const float timeout : {0.0f, 5.0f}) {
        SCOPED_TRACE(testing::Message() << "timeout " << timeout);
        auto* hero = GameObject::Create("Hero")->AddComponent<AnimationEvents>();
        engine.RunFrame(1.0 / 60.0);  // wakes
        struct Runner : Component {};
        auto* runner = GameObject::Create("Runner")->AddComponent<Runner>();
        bool ended = false;
        auto wait = [](AnimationEvents* e, float t, bool* done) -> Sequence {
            co_await e->SetTriggerAndWaitEvent("Swing", "Hit", t);
            *done = true;
        };
        runner->StartSequence(wait(hero, timeout, &ended));
        engine.RunFrame(1.0 / 60.0);
        ASSERT_FALSE(ended);
        Destroy(&hero->GetGameObject());
        for (int i = 0; i < 3 && !ended; ++i)
            engine.RunFrame(1.0 / 60.0);
        EXPECT_TRUE(ended) << "its event can no longer come: the wait is over";
        Destroy(&runner->GetGameObject());
        engine.RunFrame(1.0 / 60.0);
    }
}

}  // namespace
}  // namespace em
