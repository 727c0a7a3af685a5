#pragma once
// Keeps presentation at or under a frame-rate cap. With working vsync the swap itself waits;
// when vsync is off, refused, or claimed but not real (offscreen, some virtual displays), the
// pacer notices the swaps coming too fast and sleeps to a steady deadline instead.

namespace em {

/// Decides how long to sleep after each swap. Pure: times are passed in, nothing sleeps.
class FramePacer {
  public:
    /// capHz <= 0 disables the cap. vsyncActive says the swap is expected to wait for the
    /// display; the pacer still checks that it really does.
    FramePacer(double capHz, bool vsyncActive);

    /// Call right after a swap with a monotonic time in seconds; returns seconds to sleep
    /// before starting the next frame (0 when none is needed).
    double AfterSwap(double nowSeconds);

    /// True once the pacer caps by sleeping rather than trusting vsync.
    bool IsSleeping() const { return sleeping_; }

  private:
    double period_ = 0.0;
    bool sleeping_ = false;
    bool started_ = false;
    double deadline_ = 0.0;
    double windowStart_ = 0.0;
    int windowFrames_ = 0;
};

}  // namespace em
