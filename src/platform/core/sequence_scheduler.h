#pragma once
// Runs the timed sequences of every component: keeps what each one waits for and resumes it
// when that has come. Owned by the engine; components reach it through StartSequence.

#include "platform/core/coroutine.h"
#include <deque>
#include <vector>

#include "platform/core/object.h"
#include "platform/core/sequence.h"

namespace em {

/// One started outermost sequence.
struct Task {
    Sequence::Handle top;          // outermost coroutine, destroyed when the task ends
    std::coroutine_handle<> leaf;  // innermost coroutine currently suspended
    Ref<Component> owner;
    Component* ownerRaw = nullptr;  // identity only, for stopping by owner
    WaitKind wait = WaitKind::None;
    double until = 0.0;     // for the two timed waits
    int64_t waitFrame = 0;  // frame in which the wait began
    uint64_t waitStep = 0;  // physics step counter when the wait began
    std::function<bool()> condition;
    uint32_t generation = 1;
    bool active = false;
    bool resuming = false;  // inside resume(): destruction is deferred
    bool stopRequested = false;
    bool held = false;  // made but not begun yet (started in its owner's OnWake)
};

class SequenceScheduler {
  public:
    SequenceScheduler();
    ~SequenceScheduler();

    /// Starts `sequence` for `owner`, running it at once up to its first wait.
    SequenceHandle Start(Component& owner, Sequence sequence);
    /// Takes `sequence` for `owner` without running any of it; Begin runs it.
    SequenceHandle Hold(Component& owner, Sequence sequence);
    /// Runs a held sequence up to its first wait; others are left alone.
    void Begin(SequenceHandle handle);
    void Stop(SequenceHandle handle);
    void StopAll(const Component& owner);
    void StopEverything();
    bool IsRunning(SequenceHandle handle) const;

    /// Tells the scheduler the clock; called at the start of each frame before any hook runs.
    void SetClock(int64_t frame, double scaledTime, double realTime);
    /// The sequence phase of a frame: resumes frame, timed and condition waits that are due.
    void RunFrameWaits();
    /// After each physics step: resumes the sequences waiting for one.
    void RunPhysicsStepWaits(uint64_t stepCount);

    /// Number of sequences alive (for tests and benchmarks).
    size_t ActiveCount() const { return activeCount_; }

    /// Awaitables record what the running sequence now waits for (and which coroutine of it
    /// suspended). Only valid while a sequence runs.
    static void SetWait(std::coroutine_handle<> leaf, WaitKind kind, double until,
                        std::function<bool()>* condition = nullptr);

  private:
    void Resume(uint32_t index);
    void Finish(uint32_t index);

    static SequenceScheduler* running_;  // scheduler whose sequence runs now
    static uint32_t runningIndex_;

    int64_t frame_ = 0;
    uint64_t steps_ = 0;
    double scaledTime_ = 0.0;
    double realTime_ = 0.0;
    std::deque<Task> tasks_;  // deque: a task stays put while others are added
    std::vector<uint32_t> free_;
    size_t activeCount_ = 0;
};

}  // namespace em
