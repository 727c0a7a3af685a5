#include "platform/window/frame_pacer.h"

#include <gtest/gtest.h>

#include <vector>

namespace em {
namespace {

// Runs frames that each take `work` seconds of rendering plus what the swap itself blocks
// for, sleeping as the pacer says; returns the time each frame ended, seconds.
struct Loop {
    explicit Loop(FramePacer p) : pacer(p) {}
    FramePacer pacer;
    double now = 0.0;
    std::vector<double> frameEnds;
    double slept = 0.0;

    void Run(int frames, double work, double swapBlocksFor = 0.0) {
        for (int i = 0; i < frames; ++i) {
            now += work + swapBlocksFor;
            const double sleep = pacer.AfterSwap(now);
            EXPECT_GE(sleep, 0.0);
            slept += sleep;
            now += sleep;
            frameEnds.push_back(now);
        }
    }
    double AverageRate(size_t fromFrame) const {
        const size_t last = frameEnds.size() - 1;
        return static_cast<double>(last - fromFrame) / (frameEnds[last] - frameEnds[fromFrame]);
    }
};

TEST(FramePacer, SleepsFastFramesDownToTheCap) {
    Loop loop(FramePacer(60.0, false));
    loop.Run(300, 0.002);
    EXPECT_NEAR(loop.AverageRate(1), 60.0, 0.5);
    EXPECT_TRUE(loop.pacer.IsSleeping());
}

TEST(FramePacer, TrustsVsyncThatReallyWaits) {
    Loop loop(FramePacer(60.0, true));
    loop.Run(300, 0.004, 1.0 / 60.0 - 0.004);  // the swap waits for a 60 Hz display
    EXPECT_EQ(loop.slept, 0.0);
    EXPECT_FALSE(loop.pacer.IsSleeping());
}

TEST(FramePacer, NoticesVsyncThatDoesNotWait) {
    Loop loop(FramePacer(60.0, true));
    loop.Run(300, 0.002);  // claimed vsync, but swaps return at once (offscreen, Xvfb)
    EXPECT_TRUE(loop.pacer.IsSleeping());
    EXPECT_NEAR(loop.AverageRate(100), 60.0, 0.5);
}

TEST(FramePacer, NeverSleepsSlowFramesOrWithoutACap) {
    Loop slow(FramePacer(60.0, false));
    slow.Run(100, 0.030);
    EXPECT_EQ(slow.slept, 0.0);
    Loop uncapped(FramePacer(0.0, false));
    uncapped.Run(100, 0.001);
    EXPECT_EQ(uncapped.slept, 0.0);
}

TEST(FramePacer, AHitchDoesNotCauseABurstOfFrames) {
    Loop loop(FramePacer(60.0, false));
    loop.Run(60, 0.002);
    loop.Run(1, 0.5);  // half a second lost (loading, a debugger)
    loop.Run(60, 0.002);
    // After the hitch frames are spaced by the cap again, not rushed to catch up.
    int rushed = 0;
    for (size_t i = 62; i < loop.frameEnds.size(); ++i) {
        rushed += loop.frameEnds[i] - loop.frameEnds[i - 1] < 0.5 / 60.0;
    }
    EXPECT_EQ(rushed, 0);
}

}  // namespace
}  // namespace em
