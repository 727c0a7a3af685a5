#pragma once
// Test-only: a fixture for the game's clock. An object carrying the time manager (and whatever
// a derived fixture adds to it in AddTo) is woken by one frame; the tests then run frames of
// 1/60 s and check that game time is back at rest (scale 1, the 0.02 s physics step).
//
//   class BeatsTest : public test::ClockFixture {
//       void AddTo(GameObject& o) override { beats = o.AddComponent<TimeBeats>(); }
//   };

#include <gtest/gtest.h>

#include "feedback/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"

namespace em::test {

class ClockFixture : public ::testing::Test {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        owner = GameObject::Create("Time");
        clock = owner->AddComponent<MyTimeManager>();
        AddTo(*owner);
        engine.RunFrame(kFrame);
    }
    /// Components that share the time manager's object, added before its first frame.
    virtual void AddTo(GameObject&) {}

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    static void ExpectAtRest() {
        EXPECT_FLOAT_EQ(Time::TimeScale(), 1.0f);
        EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);
    }

    Engine engine;
    GameObject* owner = nullptr;
    MyTimeManager* clock = nullptr;
};

}  // namespace em::test
