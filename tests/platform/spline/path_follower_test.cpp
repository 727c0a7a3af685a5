/*
 * Runs a follower along a straight track frame by frame and checks where it is and when its events
 * fire. The rig's listeners write each event with its frame number into a log, so one comparison
 * covers order, timing and repeats.
 */
#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "platform/spline/path_follower.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// A straight 60-unit track along +Z and a follower on it with triggers at 1/4 and 3/4.
struct Rig {
    std::vector<std::string> log;  // outlives the engine
    Engine engine;
    SplineTrack* track;
    PathFollower* follower;

    Rig() {
        track = GameObject::Create("track")->AddComponent<SplineTrack>();
        track->points = {{0, 0, 0}, {0, 0, 60}};
        track->interpolation = SplinePath::Interpolation::Linear;
        // The points and interpolation are set before Rebuild, so the path is built from both.
        track->Rebuild();
        follower = GameObject::Create("runner")->AddComponent<PathFollower>();
        follower->track = track;
        follower->triggers.resize(2);
        follower->triggers[0].fraction = 0.25f;
        follower->triggers[1].fraction = 0.75f;
        for (int i = 0; i < 2; ++i) {
            // The index is captured by value because the listener runs after the loop has ended.
            // The captured this ties the listeners to the rig's address, so a rig must not be
            // copied or moved.
            follower->triggers[static_cast<size_t>(i)].onPassed.AddListener([this, i] {
                log.push_back("t" + std::to_string(i) + "@" + std::to_string(Time::FrameCount()));
            });
        }
        follower->onEndReached.AddListener(
            [this] { log.push_back("end@" + std::to_string(Time::FrameCount())); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
};

TEST(PathFollower, MovesAtItsSpeedFiresTriggersOnceAndStopsAtTheEnd) {
    Rig r;
    r.follower->followSpeed = 30.0f;  // half a unit per frame: 2 s for the whole track
    r.follower->lateralOffset = 1.5f;
    r.Frames(60);
    EXPECT_NEAR(r.follower->GetTransform().Position().z, 30.0f, 1e-3f);
    EXPECT_NEAR(r.follower->GetTransform().Position().x, 1.5f, 1e-5f) << "right of +Z is +X";
    r.Frames(100);
    EXPECT_EQ(r.follower->fraction, 1.0f) << "clamped at the end";
    // At half a unit per frame, the triggers at 15 and 45 units are reached on frames 30 and 90
    // and the end on frame 120. The 40 frames left of the 160 add nothing.
    EXPECT_EQ(r.log, (std::vector<std::string>{"t0@30", "t1@90", "end@120"}));
}

TEST(PathFollower, RunsBackwardsAndPlacingFiresNothing) {
    Rig r;
    r.follower->SetFraction(1.0f);
    r.follower->followSpeed = -60.0f;
    r.Frames(10);  // 10 units back: fraction 5/6
    EXPECT_NEAR(r.follower->fraction, 50.0f / 60.0f, 1e-4f);
    r.follower->SetFraction(0.5f);  // jumps over the trigger at 3/4 silently
    EXPECT_TRUE(r.log.empty());
    r.Frames(60);
    // From 30 units at one unit per frame, the trigger at 15 comes 15 frames after frame 10, and
    // the start of the track at frame 40. Running backwards, reaching the start counts as the end.
    EXPECT_EQ(r.log, (std::vector<std::string>{"t0@25", "end@40"}));
    EXPECT_NEAR(r.follower->GetTransform().Forward().z, 1.0f, 1e-5f)
        << "faces along the path whichever way it runs";
}

TEST(PathFollower, FollowSwitchHoldsItInPlace) {
    Rig r;
    r.follower->followSpeed = 30.0f;
    r.follower->follow = false;
    r.Frames(30);
    EXPECT_EQ(r.follower->fraction, 0.0f);
    r.follower->follow = true;
    r.Frames(30);
    // Thirty frames at half a unit give 15 units, so the time spent held is not made up.
    EXPECT_NEAR(r.follower->Distance(), 15.0f, 1e-3f);
}

}  // namespace
}  // namespace em
