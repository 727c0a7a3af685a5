#pragma once
// Timed sequences: routines that run across frames, written as C++20 coroutines.
//
//   Sequence Blink(Renderer& r) {
//       for (int i = 0; i < 3; ++i) {
//           r.SetVisible(false);
//           co_await WaitSeconds(0.1f);   // scaled game time
//           r.SetVisible(true);
//           co_await NextFrame();
//       }
//   }
//   ...  StartSequence(Blink(renderer));
//
// A sequence is owned by the component that started it and ends when that component stops
// running or is destroyed. A sequence can await another sequence; the outer one goes on when
// the inner one has finished.
//
// A sequence body builds no initializer list itself (a trace record's fields, a json literal):
// the web build's compiler mishandles such temporaries in a coroutine frame and the page writes
// out of bounds. Build them in a plain [[gnu::noinline]] function that the body calls.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include "platform/core/coroutine.h"

namespace em {

class Component;
class SequenceScheduler;

/// What a suspended sequence waits for.
enum class WaitKind : uint8_t { None, Frame, PhysicsStep, ScaledSeconds, RealSeconds, Condition };

/// The coroutine type of a timed sequence. Move-only; owns its frame until started.
class Sequence {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        std::coroutine_handle<> continuation;  // outer sequence awaiting this one

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        // Frames come from a recycling pool: a routine started every burst allocates only
        // until the pool holds as many frames of its size as ever run at once.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;
    };

    /// Fills this thread's pool with `count` frames of each size up to `bytes` (those it lacks),
    /// so the first routines of a level (a burst of coin flights) take frames made up front.
    static void WarmFramePool(size_t count, size_t bytes);
    /// What the scheduler warms the pool with when it is made: frames of each size up to
    /// kWarmFrameBytes, kWarmFrames of each.
    static constexpr size_t kWarmFrames = 16;
    static constexpr size_t kWarmFrameBytes = 512;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    ~Sequence();

    /// Awaiting a sequence runs it inside the current one until it finishes.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> outer) noexcept;
    void await_resume() const noexcept {}

    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

/// Identifies a started sequence; reads as finished once it has ended for any reason.
struct SequenceHandle {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const SequenceHandle&) const = default;
};

// Awaitables ----------------------------------------------------------------------------------

/// Resumes in the first frame at least `seconds` of scaled game time later (never the same frame).
// The waits have constructors, not only fields, so that both WaitSeconds(0.5f) and
// WaitSeconds{0.5f} build with every compiler (clang 14 has no parenthesised aggregates).
struct WaitSeconds {
    constexpr WaitSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};

/// As WaitSeconds, in real (unscaled) time: runs on during slow motion and pauses.
struct WaitRealSeconds {
    constexpr WaitRealSeconds(float s) : seconds(s) {}
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the next frame's sequence phase.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes after the next physics step (none run while the time scale is 0).
struct NextPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept;
    void await_resume() const noexcept {}
};

/// Resumes in the first later frame in which the condition holds (checked once per frame).
struct WaitUntil {
    WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) noexcept;
    void await_resume() const noexcept {}
};

}  // namespace em
