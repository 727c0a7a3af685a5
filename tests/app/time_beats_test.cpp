// The game's moments in time: what starts a slow motion or a freeze, when the freeze begins,
// and what ends an effect early (a pause, a new level, the win and fail screens).

#include "app/time_beats.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/game_screens.h"
#include "common/clock_fixture.h"
#include "flow/level.h"
#include "platform/core/time.h"
#include "track/ending_manager.h"
#include "track/mining_gate.h"

namespace em {
namespace {

class TimeBeatsTest : public test::ClockFixture {
  protected:
    void AddTo(GameObject& o) override {
        beats = o.AddComponent<TimeBeats>();
        beats->timeManager = clock;
    }

    TimeBeats* beats = nullptr;
};

struct Moment {
    const char* name;
    std::function<void(TimeBeats&)> happen;
    bool freeze;  // else a slow motion
};

const Moment kMoments[] = {
    {"the shaft's last shattering", [](TimeBeats&) { EndingManager::lastShatter().Raise(); },
     false},
    {"a failed mining gate", [](TimeBeats&) { MiningGate::failedGate().Raise(); }, true},
    {"a rock hit", [](TimeBeats& b) { b.FreezeHit(); }, true},
};

TEST_F(TimeBeatsTest, EachMomentBendsTheClockItsWayAndLetsGoOfIt) {
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.name);
        m.happen(*beats);
        if (m.freeze) {
            // The hit's frame and the next run at full speed (what the hit sets off one frame
            // later happens at the game time it would have without the freeze), then game time
            // stands still outright: no creeping, so the physics steps fall where they would.
            EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
            Frames(1);
            EXPECT_EQ(Time::TimeScale(), 0.0f);
            const double frozen = Time::Now();
            Frames(3);
            EXPECT_EQ(Time::Now(), frozen);
        } else {
            EXPECT_LT(Time::TimeScale(), 1.0f) << "slows at once";
            Frames(10);
            EXPECT_NEAR(Time::TimeScale(), beats->beatScale, 0.02f);
        }
        Frames(60);  // a second: every effect is over by then
        ExpectAtRest();
        EXPECT_FALSE(clock->InSlowMotion());
        EXPECT_FALSE(clock->Freezing());
    }
}

TEST_F(TimeBeatsTest, APauseOwnsTheClock) {
    GameObject* pauseObject = GameObject::Create("Pause");
    PausePanel* pause = pauseObject->AddComponent<PausePanel>();
    Frames(1);
    pause->Pause();
    for (const Moment& m : kMoments) {
        SCOPED_TRACE(m.name);
        m.happen(*beats);
        Frames(2);
        EXPECT_EQ(Time::TimeScale(), 0.0f) << "still the pause's";
    }
    pause->Resume();
    ExpectAtRest();
    Frames(2);
    ExpectAtRest();
}

TEST_F(TimeBeatsTest, APauseTakingOverAFreezeThatWasDueLeavesNoFreezeBehind) {
    GameObject* pauseObject = GameObject::Create("Pause");
    PausePanel* pause = pauseObject->AddComponent<PausePanel>();
    Frames(1);
    beats->FreezeHit();  // due next frame
    pause->Pause();
    Frames(2);
    pause->Resume();
    Frames(1);
    ExpectAtRest();
}

TEST_F(TimeBeatsTest, ANewLevelEndsAnyEffectAndTheScreensEndASlowMotion) {
    beats->SlowBeat();
    Frames(5);
    ASSERT_LT(Time::TimeScale(), 1.0f);
    Level::levelStarted().Invoke(nullptr);
    ExpectAtRest();
    Frames(30);
    ExpectAtRest();

    beats->FreezeHit();
    Level::levelStarted().Invoke(nullptr);
    Frames(2);
    ExpectAtRest();  // the freeze that was due is dropped with the level it was for

    beats->SlowBeat();
    Frames(5);
    beats->Settle();
    ExpectAtRest();
    Frames(30);
    ExpectAtRest();

    // A freeze is a few frames that end by themselves: the screen lets it finish.
    beats->FreezeHit();
    Frames(2);
    beats->Settle();
    EXPECT_EQ(Time::TimeScale(), 0.0f);
    Frames(10);
    ExpectAtRest();
}

}  // namespace
}  // namespace em
