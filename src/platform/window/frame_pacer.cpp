#include "platform/window/frame_pacer.h"

namespace em {
namespace {
// Frames averaged before deciding that vsync does not hold swaps back: half a second at 60 Hz
// smooths out a stray fast frame.
constexpr int kProbeFrames = 30;
// Swaps averaging under 85% of the cap period are not waiting for a display at the cap rate.
constexpr double kTooFastFraction = 0.85;
}  // namespace

FramePacer::FramePacer(double capHz, bool vsyncActive)
    : period_(capHz > 0.0 ? 1.0 / capHz : 0.0), sleeping_(capHz > 0.0 && !vsyncActive) {}

double FramePacer::AfterSwap(double now) {
    if (period_ <= 0.0) return 0.0;
    if (!started_) {
        started_ = true;
        deadline_ = now + period_;
        windowStart_ = now;
        windowFrames_ = 0;
        return 0.0;
    }
    if (!sleeping_) {
        if (++windowFrames_ == kProbeFrames) {
            const double average = (now - windowStart_) / kProbeFrames;
            sleeping_ = average < kTooFastFraction * period_;
            windowStart_ = now;
            windowFrames_ = 0;
        }
        if (!sleeping_) return 0.0;
        deadline_ = now + period_;
        return period_;
    }
    if (now >= deadline_) {
        // Late. A little late: keep the rhythm so the average stays at the cap. More than a
        // whole frame late (a hitch, a breakpoint): start a new rhythm rather than rushing.
        deadline_ = now - deadline_ > period_ ? now + period_ : deadline_ + period_;
        return 0.0;
    }
    const double sleep = deadline_ - now;
    deadline_ += period_;
    return sleep;
}

}  // namespace em
