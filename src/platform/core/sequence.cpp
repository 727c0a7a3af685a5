/*
 * Runs coroutines over many frames: a scheduler keeps them in reusable slots, and their frames
 * come from a per-thread pool. Start puts a sequence in a slot and resumes it at once; when it
 * awaits something like WaitSeconds, SetWait records in that slot which coroutine suspended and
 * until when. The static running_ and runningIndex_ tell SetWait the slot, so they hold only while
 * Resume is on the stack. SetClock must move the frame on before RunFrameWaits, which resumes only
 * waits made in an earlier frame. Finished and stopped sequences end in Finish, which recycles the
 * slot and destroys the frame.
 */
#include "platform/core/sequence.h"

#include <exception>
#include <new>

#include "platform/core/component.h"
#include "platform/core/log.h"
#include "platform/core/sequence_scheduler.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Sequence
// ---------------------------------------------------------------------------------------------

// Frame pool: free lists by size in steps of 64 bytes, up to 2 KiB, one set per thread. Under
// the address sanitizer every frame is its own allocation, so a use after the end still shows.
namespace {
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolFrames = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolFrames = false;
#else
constexpr bool kPoolFrames = true;
#endif
#else
constexpr bool kPoolFrames = true;
#endif
constexpr size_t kFrameStep = 64;
constexpr size_t kFrameClasses = 32;

// Entry c - 1 heads a list of free blocks of c * 64 bytes. The first word of a free block holds
// the pointer to the next one, so the lists need no memory of their own.
thread_local void* t_freeFrames[kFrameClasses] = {};
thread_local size_t t_freeCount[kFrameClasses] = {};
thread_local bool t_framesClosed = false;  // the thread is ending: frames go straight back

struct FramePoolCloser {
    ~FramePoolCloser() {
        // Set before the lists are emptied: a sequence destroyed later in the thread's end then
        // returns its frame to the heap, not to a list nobody will empty again.
        t_framesClosed = true;
        for (void*& head : t_freeFrames) {
            while (head) {
                void* next = *static_cast<void**>(head);
                ::operator delete(head);
                head = next;
            }
        }
    }
};
thread_local FramePoolCloser t_framePoolCloser;

// 1-based size class, 0 for frames the pool does not keep.
size_t FrameClass(std::size_t size) {
    // Rounds up: 100 bytes give (100 + 63) / 64 = 2, a 128-byte block; 2048 give 32, the last
    // class kept; 2049 give 33, so 0.
    const size_t c = (size + kFrameStep - 1) / kFrameStep;
    return kPoolFrames && c <= kFrameClasses ? c : 0;
}
}  // namespace

void* Sequence::promise_type::operator new(std::size_t size) {
    const size_t c = FrameClass(size);
    if (c == 0 || t_framesClosed) return ::operator new(size);
    (void)&t_framePoolCloser;  // made on a thread's first frame; frees the lists at its end
    if (void* frame = t_freeFrames[c - 1]) {
        t_freeFrames[c - 1] = *static_cast<void**>(frame);
        --t_freeCount[c - 1];
        return frame;
    }
    // Allocates the full class size, not the size asked for, because the block may later be handed
    // to a bigger frame of the same class.
    return ::operator new(c* kFrameStep);
}

void Sequence::WarmFramePool(size_t count, size_t bytes) {
    if (!kPoolFrames || t_framesClosed) return;
    (void)&t_framePoolCloser;
    // Tops up the classes that fit within `bytes`: 200 covers 64, 128 and 192. Blocks already free
    // count towards `count`, so a second call adds only what is lacking.
    for (size_t c = 1; c <= kFrameClasses && c * kFrameStep <= bytes; ++c) {
        while (t_freeCount[c - 1] < count) {
            void* frame = ::operator new(c* kFrameStep);
            *static_cast<void**>(frame) = t_freeFrames[c - 1];
            t_freeFrames[c - 1] = frame;
            ++t_freeCount[c - 1];
        }
    }
}

void Sequence::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    const size_t c = FrameClass(size);
    // Pooled blocks were each made by the global operator new, so one handed out before the
    // closing can still be deleted singly here.
    if (c == 0 || t_framesClosed) {
        ::operator delete(frame);
        return;
    }
    *static_cast<void**>(frame) = t_freeFrames[c - 1];
    t_freeFrames[c - 1] = frame;
    ++t_freeCount[c - 1];
}

std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    // An awaited sequence passes control straight to the one awaiting it, within the same resume.
    // An outermost one has no continuation, and the no-op handle returns control to Resume.
    if (auto c = h.promise().continuation) return c;
    return std::noop_coroutine();
}

// The exception stops here: it is logged and the sequence counts as ended, so a sequence awaiting
// this one carries on after its co_await.
void Sequence::promise_type::unhandled_exception() {
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("A timed sequence threw: ") + e.what());
    } catch (...) {
        Log::Error("A timed sequence threw an unknown exception");
    }
}

Sequence& Sequence::operator=(Sequence&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) handle_.destroy();
}

// Awaiting a sequence starts it immediately, in the same task. Its own waits then make it the
// task's leaf, while the task's top stays the outermost sequence.
std::coroutine_handle<> Sequence::await_suspend(std::coroutine_handle<> outer) noexcept {
    handle_.promise().continuation = outer;
    return handle_;
}

// ---------------------------------------------------------------------------------------------
// Awaitables
// ---------------------------------------------------------------------------------------------

void WaitSeconds::await_suspend(std::coroutine_handle<> h) const noexcept {
    SequenceScheduler::SetWait(h, WaitKind::ScaledSeconds, seconds);
}
void WaitRealSeconds::await_suspend(std::coroutine_handle<> h) const noexcept {
    SequenceScheduler::SetWait(h, WaitKind::RealSeconds, seconds);
}
void NextFrame::await_suspend(std::coroutine_handle<> h) const noexcept {
    SequenceScheduler::SetWait(h, WaitKind::Frame, 0.0);
}
void NextPhysicsStep::await_suspend(std::coroutine_handle<> h) const noexcept {
    SequenceScheduler::SetWait(h, WaitKind::PhysicsStep, 0.0);
}
void WaitUntil::await_suspend(std::coroutine_handle<> h) noexcept {
    // The condition is handed over by pointer and moved into the task, which leaves this
    // awaitable's copy spent.
    SequenceScheduler::SetWait(h, WaitKind::Condition, 0.0, &condition);
}

// ---------------------------------------------------------------------------------------------
// Scheduler
// ---------------------------------------------------------------------------------------------

SequenceScheduler* SequenceScheduler::running_ = nullptr;
// Index in running_'s tasks of the sequence being resumed; meaningful only while running_ is set.
uint32_t SequenceScheduler::runningIndex_ = 0;

SequenceScheduler::SequenceScheduler() {
    // Room for the sequences a level runs at once (tool swings, coin flights, the shaft's
    // loop), made up front: the first ones of a level allocate nothing. Free slots are handed
    // out lowest first, as fresh ones would be.
    constexpr uint32_t kTasks = 64;
    tasks_.resize(kTasks);
    // Room for 256 free slots, so Finish can hand slots back without allocating until more than
    // that are free at once.
    free_.reserve(4 * kTasks);
    for (uint32_t i = kTasks; i > 0; --i)
        free_.push_back(i - 1);
    Sequence::WarmFramePool(Sequence::kWarmFrames, Sequence::kWarmFrameBytes);
}

SequenceScheduler::~SequenceScheduler() {
    StopEverything();
}

void SequenceScheduler::SetClock(int64_t frame, double scaledTime, double realTime) {
    frame_ = frame;
    scaledTime_ = scaledTime;
    realTime_ = realTime;
}

void SequenceScheduler::SetWait(std::coroutine_handle<> leaf, WaitKind kind, double seconds,
                                std::function<bool()>* condition) {
    SequenceScheduler* s = running_;
    // Outside Resume there is no task to record the wait in.
    if (!s) return;
    Task& t = s->tasks_[runningIndex_];
    t.leaf = leaf;
    t.wait = kind;
    // The frame and step of the suspension keep the wait from coming due in the pass that made it,
    // even for zero seconds.
    t.waitFrame = s->frame_;
    t.waitStep = s->steps_;
    // An absolute time, taken from the clock at suspension: waiting 0.5 at 10.0 gives 10.5, and
    // the first frame pass at or past that resumes it.
    if (kind == WaitKind::ScaledSeconds) t.until = s->scaledTime_ + seconds;
    if (kind == WaitKind::RealSeconds) t.until = s->realTime_ + seconds;
    if (condition) t.condition = std::move(*condition);
}

// Runs the sequence up to its first wait before returning, so the handle may already be stale if
// the sequence ended without waiting.
SequenceHandle SequenceScheduler::Start(Component& owner, Sequence sequence) {
    const SequenceHandle handle = Hold(owner, std::move(sequence));
    Begin(handle);
    return handle;
}

void SequenceScheduler::Begin(SequenceHandle h) {
    if (h.index >= tasks_.size()) return;
    Task& t = tasks_[h.index];
    // Clearing `held` makes a second Begin with the same handle do nothing.
    if (!t.active || t.generation != h.generation || !t.held) return;
    t.held = false;
    Resume(h.index);
}

// Takes over the frame without running it. The wait stays None, which neither pass treats as due,
// so only Begin sets it going. An invalid sequence takes no slot.
SequenceHandle SequenceScheduler::Hold(Component& owner, Sequence sequence) {
    if (!sequence.Valid()) return {};
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<uint32_t>(tasks_.size());
        tasks_.emplace_back();
    }
    Task& t = tasks_[index];
    t.top = sequence.Release();
    t.leaf = t.top;
    t.owner = &owner;
    t.ownerRaw = &owner;
    t.wait = WaitKind::None;
    t.active = true;
    t.stopRequested = false;
    t.held = true;
    ++activeCount_;
    return SequenceHandle{index, t.generation};
}

void SequenceScheduler::Resume(uint32_t index) {
    // Resumes nest: a sequence may start another one. Restoring the outer values afterwards makes
    // the outer sequence's next wait land in its own slot.
    SequenceScheduler* prevScheduler = running_;
    const uint32_t prevIndex = runningIndex_;
    running_ = this;
    runningIndex_ = index;
    tasks_[index].resuming = true;
    // Cleared so that a wait still None after the resume shows that the sequence suspended without
    // registering one. Nothing would ever wake it, so it is finished below.
    tasks_[index].wait = WaitKind::None;
    std::coroutine_handle<> leaf = tasks_[index].leaf;
    leaf.resume();
    running_ = prevScheduler;
    runningIndex_ = prevIndex;
    Task& t = tasks_[index];
    t.resuming = false;
    if (t.top.done() || t.stopRequested || t.wait == WaitKind::None) Finish(index);
}

void SequenceScheduler::Finish(uint32_t index) {
    Task& t = tasks_[index];
    if (!t.active) return;
    if (t.resuming) {  // the sequence is on the stack: end it when it suspends
        t.stopRequested = true;
        return;
    }
    Sequence::Handle top = t.top;
    t.top = {};
    t.leaf = {};
    t.owner = nullptr;
    t.ownerRaw = nullptr;
    t.condition = nullptr;
    t.active = false;
    t.held = false;
    t.wait = WaitKind::None;
    // Makes handles to the ended sequence stale before the slot is reused; on wrapping round, 0 is
    // skipped.
    ++t.generation;
    if (t.generation == 0) t.generation = 1;
    --activeCount_;
    free_.push_back(index);
    // Destroying the outermost frame also destroys the awaited sequences held in it, so inner
    // frames need no separate handling.
    if (top) top.destroy();  // may run destructors that stop other sequences: done last
}

void SequenceScheduler::Stop(SequenceHandle h) {
    if (h.index < tasks_.size() && tasks_[h.index].active &&
        tasks_[h.index].generation == h.generation)
        Finish(h.index);
}

// A component may call this from its own sequence: that one is only marked, and ends when it next
// suspends.
void SequenceScheduler::StopAll(const Component& owner) {
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].active && tasks_[i].ownerRaw == &owner) Finish(i);
}

void SequenceScheduler::StopEverything() {
    for (uint32_t i = 0; i < tasks_.size(); ++i)
        if (tasks_[i].active) Finish(i);
}

// True for a held sequence too, and false as soon as a stop is requested, even while the sequence
// is still on the stack.
bool SequenceScheduler::IsRunning(SequenceHandle h) const {
    return h.index < tasks_.size() && tasks_[h.index].active &&
           tasks_[h.index].generation == h.generation && !tasks_[h.index].stopRequested;
}

void SequenceScheduler::RunFrameWaits() {
    // Sequences started during this pass wait for a later frame, so a bound taken now is enough.
    // Walked with an iterator (indexing a deque costs a division per task, and most slots are
    // idle); a resume may grow the deque, which moves no task but invalidates the iterator.
    const size_t count = tasks_.size();
    auto it = tasks_.begin();
    for (uint32_t i = 0; i < count; ++i, ++it) {
        Task& t = *it;
        // A wait made in frame 7 is first looked at in frame 8.
        if (!t.active || t.resuming || t.waitFrame >= frame_) continue;
        bool due = false;
        switch (t.wait) {
            case WaitKind::Frame:
                due = true;
                break;
            case WaitKind::ScaledSeconds:
                due = scaledTime_ >= t.until;
                break;
            case WaitKind::RealSeconds:
                due = realTime_ >= t.until;
                break;
            case WaitKind::Condition:
                // Polled once per frame pass; an empty condition counts as met.
                due = !t.condition || t.condition();
                break;
            default:
                break;
        }
        if (due && t.active) {
            Resume(i);
            it = tasks_.begin() + i;
        }
    }
}

void SequenceScheduler::RunPhysicsStepWaits(uint64_t stepCount) {
    // Stored before the walk, so a sequence resumed at step 5 that waits again records 5 and is
    // not due until step 6.
    steps_ = stepCount;
    const size_t count = tasks_.size();
    auto it = tasks_.begin();
    for (uint32_t i = 0; i < count; ++i, ++it) {
        const Task& t = *it;
        if (t.active && !t.resuming && t.wait == WaitKind::PhysicsStep && t.waitStep < stepCount) {
            Resume(i);
            it = tasks_.begin() + i;
        }
    }
}

}  // namespace em
