#pragma once
// The tween core: a pool of running tweens, each turning elapsed time into an eased progress
// value handed to an apply callback. Move, rotate, scale, colour and float tweens are thin
// wrappers that capture their start and end values and lerp with that progress.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/anim/animation_curve.h"
#include "platform/tween/easing.h"

namespace em {

class Object;

class TweenEngine;

/// What happens when a looping tween reaches its end: start over, or play back the other way.
enum class LoopType : uint8_t { Restart, Yoyo };

/// Receives eased progress: 0 at the start, 1 at the end, outside [0,1] for Back / Elastic.
using TweenApply = std::function<void(float progress)>;
/// Start, step and completion notifications: like std::function<void()>, but a callable of up
/// to kInline bytes (a few pointers and numbers) is kept inside, so a tween's callbacks start
/// without allocating; a larger one goes to the heap.
class TweenCallback {
  public:
    static constexpr size_t kInline = 48;

    TweenCallback() = default;
    TweenCallback(std::nullptr_t) {}  // NOLINT: as std::function takes nullptr
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, TweenCallback> &&
             std::is_invocable_v<std::decay_t<F>&>)
        TweenCallback(F&& f) {  // NOLINT: a lambda converts as it would to std::function
        using D = std::decay_t<F>;
        if constexpr (std::is_pointer_v<D> || std::is_member_pointer_v<D> ||
                      requires { typename D::result_type; }) {
            if (!f) return;  // a null function pointer or an empty std::function: no callback
        }
        if constexpr (Fits<D>()) {
            new (buffer_) D(std::forward<F>(f));
        } else {
            new (buffer_) D*(new D(std::forward<F>(f)));
        }
        ops_ = &kOps<D>;
    }
    TweenCallback(const TweenCallback& o) {
        if (o.ops_) o.ops_->copy(o.buffer_, buffer_);
        ops_ = o.ops_;
    }
    TweenCallback(TweenCallback&& o) noexcept {
        if (o.ops_) o.ops_->move(o.buffer_, buffer_);
        ops_ = o.ops_;
        o.Reset();
    }
    TweenCallback& operator=(const TweenCallback& o) {
        if (this != &o) *this = TweenCallback(o);
        return *this;
    }
    TweenCallback& operator=(TweenCallback&& o) noexcept {
        if (this != &o) {
            Reset();
            if (o.ops_) o.ops_->move(o.buffer_, buffer_);
            ops_ = o.ops_;
            o.Reset();
        }
        return *this;
    }
    TweenCallback& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ~TweenCallback() { Reset(); }

    explicit operator bool() const { return ops_ != nullptr; }
    void operator()() const { ops_->call(const_cast<unsigned char*>(buffer_)); }

  private:
    struct Ops {
        void (*call)(void*);
        void (*copy)(const void* from, void* to);
        void (*move)(void* from, void* to);  // leaves `from` to be destroyed
        void (*destroy)(void*);
    };
    template <class D>
    static constexpr bool Fits() {
        return sizeof(D) <= kInline && alignof(D) <= alignof(std::max_align_t) &&
               std::is_nothrow_move_constructible_v<D>;
    }
    template <class D>
    static constexpr Ops kOps =
        Fits<D>()
            ? Ops{[](void* b) { (*static_cast<D*>(b))(); },
                  [](const void* f, void* t) { new (t) D(*static_cast<const D*>(f)); },
                  [](void* f, void* t) { new (t) D(std::move(*static_cast<D*>(f))); },
                  [](void* b) { static_cast<D*>(b)->~D(); }}
            : Ops{[](void* b) { (**static_cast<D**>(b))(); },
                  [](const void* f, void* t) { new (t) D*(new D(**static_cast<D* const*>(f))); },
                  [](void* f, void* t) {
                      new (t) D*(*static_cast<D**>(f));
                      *static_cast<D**>(f) = nullptr;
                  },
                  [](void* b) { delete *static_cast<D**>(b); }};
    void Reset() {
        if (ops_) ops_->destroy(buffer_);
        ops_ = nullptr;
    }

    const Ops* ops_ = nullptr;
    alignas(std::max_align_t) unsigned char buffer_[kInline];
};
/// Called once when a tween really begins (its first delay over), before OnStart: a wrapper
/// reads its start value here and returns the distance one loop covers from it (world or
/// anchored units, degrees for rotations), which a speed-based tween divides by its speed.
using TweenBegin = std::function<float()>;

/// Checked reference to one tween: once the tween completes or is killed every handle to it
/// reads as inactive and every call on it does nothing, even after the slot is reused. Cheap to
/// copy; never owns. Must not outlive its engine. The setters return the handle for chaining:
/// `engine.Start(0.3f, apply).SetEase(Ease::OutBack).SetDelay(0.1f)`.
class TweenHandle {
  public:
    TweenHandle() = default;

    /// True until the tween completes or is killed.
    bool IsActive() const;
    /// Active and not paused (a tween waiting out its delay counts as playing).
    bool IsPlaying() const;
    /// Stops the clock of this tween; nothing is applied while paused.
    void Pause() const;
    /// Resumes after Pause().
    void Play() const;
    /// Ends the tween now. complete = true first jumps to the end value (apply with the final
    /// progress: 1, or 0 after an even number of yoyo loops), then calls step and completion.
    void Kill(bool complete = false) const;
    /// Seconds played in the current loop, delays excluded; 0 when inactive.
    float Elapsed() const;
    /// Seconds of one loop (speed based: distance / speed); 0 when inactive.
    float Duration() const;
    /// Loops played to their end so far.
    int CompletedLoops() const;

    /// Easing of the progress; kDefaultEase unless set.
    TweenHandle SetEase(Ease ease) const;
    /// Custom easing: the curve from its first to its last key is stretched over the tween,
    /// and its value is the progress (copied; allocates once).
    TweenHandle SetEase(const AnimationCurve& curve) const;
    /// Seconds to wait before playing; with beforeEveryLoop, also before each later loop: each
    /// loop after the first jumps to its start value at once, rests there for the delay and
    /// then plays (a pulse that waits at its small end, a slide that waits at its first point).
    TweenHandle SetDelay(float seconds, bool beforeEveryLoop = false) const;
    /// Number of plays (1 = once, the default; -1 = forever) and how each loop starts.
    TweenHandle SetLoops(int count, LoopType type = LoopType::Restart) const;
    /// true: runs on unscaled time (pause menus, slow-motion UI); default game time.
    TweenHandle SetRealTime(bool realTime) const;
    /// true: the duration given to Start is a speed in units per second and one loop lasts
    /// distance / speed; the wrapper supplies the distance with SetDistance.
    TweenHandle SetSpeedBased(bool speedBased) const;
    /// World units covered by one loop; only read when speed based. Tweens started with a begin
    /// hook measure it themselves when they begin (a later SetDistance, from OnStart, wins).
    TweenHandle SetDistance(float units) const;
    /// Key for KillAll (an object id or any number the caller picks); 0 = none.
    TweenHandle SetTarget(uint64_t target) const;
    /// Ends the tween silently (no completion) once `object` has been destroyed.
    TweenHandle SetLink(const Object& object) const;
    /// Called once when the first delay has passed, right before the first apply: the moment
    /// for a wrapper to read its start value (and set its distance when speed based).
    TweenHandle OnStart(TweenCallback callback) const;
    /// Called after every apply.
    TweenHandle OnStep(TweenCallback callback) const;
    /// Called once when the last loop ends or on Kill(true); the handle already reads inactive.
    TweenHandle OnComplete(TweenCallback callback) const;

    bool operator==(const TweenHandle&) const = default;

  private:
    friend class TweenEngine;
    TweenHandle(TweenEngine* engine, uint32_t index, uint32_t generation)
        : engine_(engine), index_(index), generation_(generation) {}

    TweenEngine* engine_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;  // 0 never names a live tween
};

/// Owns and advances tweens. Slots live in fixed chunks that never move, so callbacks may start
/// and kill tweens (even their own) while Update runs: a tween started inside Update first moves
/// on the next Update, and killed slots are recycled only once Update returns. Steady state
/// allocates nothing; Start allocates only when the pool has to grow (or for a callback too big
/// for std::function's inline buffer). Single-threaded.
class TweenEngine {
  public:
    TweenEngine();
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    /// Starts a tween lasting `duration` seconds (or a speed, see SetSpeedBased) that feeds its
    /// eased progress to `apply`. Nothing is applied until the first Update that moves it.
    TweenHandle Start(float duration, TweenApply apply);
    /// The same with a begin hook: `begin` runs when the tween begins after its delay and
    /// its result becomes the distance of a speed-based tween (see TweenBegin).
    TweenHandle Start(float duration, TweenApply apply, TweenBegin begin);

    /// Bytes a tween body may take (see StartBody).
    static constexpr size_t kBodySize = 128;

    /// Starts a tween driven by `body`: an object with `void Apply(float progress)` and, if it
    /// needs one, `float Begin()` (the begin hook of Start). The body lives in the tween's own
    /// slot until the slot is recycled, so wrappers that keep their start and end values there
    /// start tweens without allocating (the pool's slots are reused).
    template <class Body>
    TweenHandle StartBody(float duration, Body body);

    /// Advances every tween: game-time ones by scaledDt, real-time ones by unscaledDt (seconds).
    /// A tween applies at most once per Update, with the value at its new time.
    void Update(float scaledDt, float unscaledDt);

    /// Kills every tween with this target key (0 matches nothing); returns how many.
    int KillAll(uint64_t target, bool complete = false);
    /// Kills every tween without completing it.
    void Clear();

    /// Tweens started and not yet finished or killed.
    int ActiveCount() const { return activeCount_; }
    /// Slots in the pool; Start allocates only when ActiveCount reaches this.
    size_t Capacity() const { return chunks_.size() * kChunkSize; }
    /// Grows the pool to hold at least `count` tweens now, so a level start does not.
    void Reserve(size_t count);

  private:
    friend class TweenHandle;
    struct Tween;
    class BusyScope;

    // 256 slots per chunk: big enough that growth is rare, small enough that an idle engine
    // holds little memory.
    static constexpr size_t kChunkSize = 256;

    Tween* Find(uint32_t index, uint32_t generation);
    const Tween* Find(uint32_t index, uint32_t generation) const;
    Tween& SlotAt(uint32_t index) const;
    void Advance(Tween& tween, float dt);
    bool Begin(Tween& tween);
    void Complete(Tween& tween);
    void Kill(Tween& tween, bool complete);
    void Retire(Tween& tween);
    void Release(Tween& tween);
    void FlushReleases();
    void Grow();
    // The slot's body storage, emptied first; `destroy` ends what is built there.
    void* BodyStorage(TweenHandle handle, void (*destroy)(void*));
    void SetHooks(TweenHandle handle, TweenApply apply, TweenBegin begin);

    std::vector<std::unique_ptr<Tween[]>> chunks_;
    uint32_t used_ = 0;         // slots ever handed out; Update walks [0, used_)
    uint32_t freeHead_ = 0;     // free list through Tween::nextFree, index + 1 (0 = empty)
    uint32_t pendingHead_ = 0;  // killed during a callback, freed when nothing runs
    uint64_t epoch_ = 0;        // tweens born in the current pass are skipped by it
    int busy_ = 0;              // nesting of Update / kills running callbacks
    int activeCount_ = 0;
};

template <class Body>
TweenHandle TweenEngine::StartBody(float duration, Body body) {
    static_assert(sizeof(Body) <= kBodySize && alignof(Body) <= alignof(std::max_align_t),
                  "a tween body must fit its slot; keep large state behind one pointer");
    const TweenHandle handle = Start(duration, nullptr, nullptr);
    void* storage = BodyStorage(handle, [](void* b) { static_cast<Body*>(b)->~Body(); });
    Body* b = new (storage) Body(std::move(body));
    // One pointer each: both hooks fit std::function's own buffer.
    TweenBegin begin = nullptr;
    if constexpr (requires {
                      { b->Begin() } -> std::convertible_to<float>;
                  })
        begin = [b]() -> float { return b->Begin(); };
    SetHooks(
        handle, [b](float p) { b->Apply(p); }, std::move(begin));
    return handle;
}

}  // namespace em
