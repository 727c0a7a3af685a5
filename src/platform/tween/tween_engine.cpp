#include "platform/tween/tween_engine.h"

#include "platform/core/object.h"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

namespace em {

// -------------------------------------------------------------------------------------------
// Pool slot
// -------------------------------------------------------------------------------------------

// Laid out for the per-frame walk: what Update and Advance read sits in the first two cache
// lines (state, clock, apply, step); what only start, completion and recycling touch follows.
struct TweenEngine::Tween {
    bool alive = false;
    bool finishing = false;  // final apply / step running: further kills are no-ops
    bool paused = false;
    bool realTime = false;
    bool speedBased = false;
    bool useCurve = false;
    bool delayEveryLoop = false;
    bool started = false;
    bool inDelay = false;
    Ease ease = kDefaultEase;
    LoopType loopType = LoopType::Restart;
    uint32_t generation = 1;
    uint64_t epoch = 0;
    float duration = 0.0f;  // seconds, or units per second when speedBased
    float distance = 0.0f;  // units per loop when speedBased
    float delay = 0.0f;
    float delayElapsed = 0.0f;
    float position = 0.0f;  // seconds into the current loop
    int loops = 1;          // -1 = forever
    int completedLoops = 0;
    TweenApply apply;
    TweenCallback onStep;

    TweenBegin begin;
    TweenCallback onStart;
    TweenCallback onComplete;
    AnimationCurve curve;
    uint64_t target = 0;
    uint32_t linkSlot = 0;  // object whose death ends the tween (generation 0: none)
    uint32_t linkGeneration = 0;
    uint32_t index = 0;                    // own slot number, set when its chunk is made
    uint32_t nextFree = 0;                 // free / pending list link, slot index + 1
    void (*destroyBody)(void*) = nullptr;  // set while `body` holds a wrapper's state
    alignas(std::max_align_t) unsigned char body[kBodySize];

    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    ~Tween() { DropBody(); }

    void DropBody() {
        if (destroyBody) {
            auto* destroy = destroyBody;
            destroyBody = nullptr;
            destroy(body);
        }
    }

    float LoopDuration() const {
        if (!speedBased) return duration;
        return duration > 0.0f ? std::abs(distance) / duration : 0.0f;
    }

    // Eased progress at linear progress s of a forward play.
    float Shape(float s) const {
        if (!useCurve) return Evaluate(ease, s);
        const float start = curve.StartTime();
        return curve.Evaluate(start + s * (curve.Duration() - start));
    }

    bool Forward(int loopIndex) const {
        return loopType == LoopType::Restart || loopIndex % 2 == 0;
    }

    float Current() const {
        const float d = LoopDuration();
        const float s = d > 0.0f ? std::clamp(position / d, 0.0f, 1.0f) : 1.0f;
        return Shape(Forward(completedLoops) ? s : 1.0f - s);
    }

    // Drops captured state (and whatever it keeps alive) once the slot is recycled.
    void DropCallbacks() {
        apply = nullptr;
        begin = nullptr;
        onStart = nullptr;
        onStep = nullptr;
        onComplete = nullptr;
        DropBody();  // after the hooks that point into it
    }

    float LoopEnd(int loopIndex) const { return Shape(Forward(loopIndex) ? 1.0f : 0.0f); }
    float LoopStart(int loopIndex) const { return Shape(Forward(loopIndex) ? 0.0f : 1.0f); }

    // Where the tween rests once done: the end of its last loop (forever: the forward end).
    float FinalValue() const { return loops < 0 ? Shape(1.0f) : LoopEnd(loops - 1); }
};

// Counts nesting of engine calls that run user callbacks; slots killed meanwhile are recycled
// when the outermost one returns, so no callback's own std::function is destroyed under it.
class TweenEngine::BusyScope {
  public:
    explicit BusyScope(TweenEngine& engine) : engine_(engine) { ++engine_.busy_; }
    ~BusyScope() {
        if (--engine_.busy_ == 0) engine_.FlushReleases();
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

  private:
    TweenEngine& engine_;
};

// -------------------------------------------------------------------------------------------
// Engine
// -------------------------------------------------------------------------------------------

TweenEngine::TweenEngine() = default;

TweenEngine::~TweenEngine() = default;

TweenEngine::Tween& TweenEngine::SlotAt(uint32_t index) const {
    return chunks_[index / kChunkSize][index % kChunkSize];
}

TweenEngine::Tween* TweenEngine::Find(uint32_t index, uint32_t generation) {
    if (generation == 0 || index >= used_) return nullptr;
    Tween& t = SlotAt(index);
    return t.alive && t.generation == generation ? &t : nullptr;
}

const TweenEngine::Tween* TweenEngine::Find(uint32_t index, uint32_t generation) const {
    return const_cast<TweenEngine*>(this)->Find(index, generation);
}

void TweenEngine::Grow() {
    const auto first = static_cast<uint32_t>(Capacity());
    chunks_.push_back(std::make_unique<Tween[]>(kChunkSize));
    Tween* chunk = chunks_.back().get();
    // Every slot has room for a custom ease of up to 8 keys (a hit flash's curve) from the
    // start: the first such tween in a slot copies its keys without allocating.
    static const Keyframe room[8] = {};
    for (uint32_t i = 0; i < kChunkSize; ++i) {
        chunk[i].index = first + i;
        chunk[i].curve.SetKeys(room);
        chunk[i].curve.SetKeys({});
    }
}

void TweenEngine::Reserve(size_t count) {
    while (Capacity() < count)
        Grow();
}

void* TweenEngine::BodyStorage(TweenHandle handle, void (*destroy)(void*)) {
    Tween& t = SlotAt(handle.index_);
    t.DropBody();
    t.destroyBody = destroy;
    return t.body;
}

void TweenEngine::SetHooks(TweenHandle handle, TweenApply apply, TweenBegin begin) {
    Tween& t = SlotAt(handle.index_);
    t.apply = std::move(apply);
    t.begin = std::move(begin);
}

TweenHandle TweenEngine::Start(float duration, TweenApply apply) {
    return Start(duration, std::move(apply), nullptr);
}

TweenHandle TweenEngine::Start(float duration, TweenApply apply, TweenBegin begin) {
    if (!(duration >= 0.0f)) {
        spdlog::warn("TweenEngine: duration {} is not a time; the tween completes at once",
                     duration);
        duration = 0.0f;
    }
    uint32_t index;
    if (freeHead_ != 0) {
        index = freeHead_ - 1;
        freeHead_ = SlotAt(index).nextFree;
    } else {
        if (used_ == Capacity()) Grow();
        index = used_++;
    }
    Tween& t = SlotAt(index);
    const uint32_t generation = t.generation;
    t.apply = std::move(apply);
    t.begin = std::move(begin);
    t.duration = duration;
    t.distance = 0.0f;
    t.delay = 0.0f;
    t.delayElapsed = 0.0f;
    t.position = 0.0f;
    t.loops = 1;
    t.completedLoops = 0;
    t.target = 0;
    t.linkSlot = 0;
    t.linkGeneration = 0;
    t.epoch = epoch_;
    t.ease = kDefaultEase;
    t.loopType = LoopType::Restart;
    t.alive = true;
    t.finishing = false;
    t.paused = false;
    t.realTime = false;
    t.speedBased = false;
    t.useCurve = false;
    t.delayEveryLoop = false;
    t.started = false;
    t.inDelay = false;
    t.nextFree = 0;
    ++activeCount_;
    return TweenHandle(this, index, generation);
}

void TweenEngine::Update(float scaledDt, float unscaledDt) {
    if (busy_ > 0) {
        spdlog::warn("TweenEngine: Update called from inside a tween callback; ignored");
        return;
    }
    BusyScope busy(*this);
    const uint64_t pass = ++epoch_;
    const float scaled = scaledDt > 0.0f ? scaledDt : 0.0f;
    const float unscaled = unscaledDt > 0.0f ? unscaledDt : 0.0f;
    // Snapshot: tweens appended by callbacks carry a newer epoch and are skipped anyway.
    const uint32_t count = used_;
    for (uint32_t i = 0; i < count; ++i) {
        Tween& t = SlotAt(i);
        if (!t.alive || t.paused || t.finishing || t.epoch >= pass) continue;
        if (t.linkGeneration != 0 && !detail::ResolveSlot(t.linkSlot, t.linkGeneration)) {
            Kill(t, false);  // its object is gone: nothing left to move
            continue;
        }
        const float dt = t.realTime ? unscaled : scaled;
        if (dt > 0.0f) Advance(t, dt);
    }
}

void TweenEngine::Advance(Tween& t, float dt) {
    const uint32_t generation = t.generation;
    auto stillAlive = [&] { return t.alive && t.generation == generation; };

    float remaining = dt;
    float value = 0.0f;
    bool haveValue = false;
    while (true) {
        if (t.inDelay) {
            const float wait = t.delay - t.delayElapsed;
            if (remaining < wait) {
                t.delayElapsed += remaining;
                break;
            }
            remaining -= wait;
            t.delayElapsed = 0.0f;
            t.inDelay = false;
        }
        if (!t.started && !Begin(t)) return;
        const float d = t.LoopDuration();
        if (t.position + remaining < d) {
            t.position += remaining;
            value = t.Current();
            haveValue = true;
            break;
        }

        // This loop ends inside the step.
        remaining -= d - t.position;
        ++t.completedLoops;
        if (t.loops >= 0 && t.completedLoops >= t.loops) {
            t.position = d;
            Complete(t);
            return;
        }
        value = t.LoopEnd(t.completedLoops - 1);
        haveValue = true;
        t.position = 0.0f;

        // Whole loops the rest of the step covers are skipped arithmetically (a long hitch
        // must not spin here); at least one loop is left to play normally.
        const float cycle = d + (t.delayEveryLoop ? t.delay : 0.0f);
        if (!(cycle > 0.0f)) break;  // zero-length forever loop: it just rests at a loop end
        if (remaining >= cycle) {
            double skip = std::floor(static_cast<double>(remaining) / cycle);
            if (t.loops >= 0) {
                skip = std::min(skip, static_cast<double>(t.loops - t.completedLoops - 1));
            }
            if (skip > 0.0) {
                remaining = std::max(
                    0.0f, static_cast<float>(static_cast<double>(remaining) - skip * cycle));
                // A forever loop only needs the parity (yoyo direction); wrapping the count at
                // an even 2^30 keeps it while a huge step cannot overflow it.
                constexpr double kWrap = 1073741824.0;
                t.completedLoops = static_cast<int>(
                    std::fmod(static_cast<double>(t.completedLoops) + skip, kWrap));
                value = t.LoopEnd(t.completedLoops - 1);
            }
        }
        if (t.delayEveryLoop && t.delay > 0.0f) {
            // The next loop waits at its own start: the value jumps back there now.
            t.inDelay = true;
            value = t.LoopStart(t.completedLoops);
        }
    }

    if (!haveValue) return;
    if (t.apply) t.apply(value);
    if (stillAlive() && t.onStep) t.onStep();
}

// Runs the begin hook and OnStart once; false when a callback killed the tween.
bool TweenEngine::Begin(Tween& t) {
    const uint32_t generation = t.generation;
    t.started = true;
    if (t.begin) {
        const float distance = t.begin();
        if (!(t.alive && t.generation == generation)) return false;
        t.distance = std::isfinite(distance) ? distance : 0.0f;
    }
    if (t.onStart) t.onStart();
    return t.alive && t.generation == generation;
}

void TweenEngine::Complete(Tween& t) {
    // While finishing, kills of this tween (from its own callbacks too) do nothing.
    t.finishing = true;
    if (!t.started) Begin(t);
    if (t.apply) t.apply(t.FinalValue());
    if (t.onStep) t.onStep();
    Retire(t);
    if (t.onComplete) t.onComplete();
    Release(t);
}

void TweenEngine::Kill(Tween& t, bool complete) {
    if (t.finishing) return;
    BusyScope busy(*this);
    if (complete) {
        Complete(t);
    } else {
        Retire(t);
        Release(t);
    }
}

void TweenEngine::Retire(Tween& t) {
    // Bumping the generation is what turns every handle inactive; 0 is reserved for "none".
    t.generation = t.generation + 1 == 0 ? 1 : t.generation + 1;
    t.alive = false;
    --activeCount_;
}

void TweenEngine::Release(Tween& t) {
    if (busy_ > 0) {
        t.nextFree = pendingHead_;
        pendingHead_ = t.index + 1;
        return;
    }
    t.DropCallbacks();
    t.nextFree = freeHead_;
    freeHead_ = t.index + 1;
}

void TweenEngine::FlushReleases() {
    while (pendingHead_ != 0) {
        const uint32_t index = pendingHead_ - 1;
        Tween& t = SlotAt(index);
        pendingHead_ = t.nextFree;
        t.DropCallbacks();
        t.nextFree = freeHead_;
        freeHead_ = index + 1;
    }
}

int TweenEngine::KillAll(uint64_t target, bool complete) {
    if (target == 0) return 0;
    BusyScope busy(*this);
    const uint64_t pass = ++epoch_;  // tweens that completion callbacks start now survive

    int killed = 0;
    const uint32_t count = used_;
    for (uint32_t i = 0; i < count; ++i) {
        Tween& t = SlotAt(i);
        if (!t.alive || t.finishing || t.target != target || t.epoch >= pass) continue;
        Kill(t, complete);
        ++killed;
    }
    return killed;
}

void TweenEngine::Clear() {
    BusyScope busy(*this);
    for (uint32_t i = 0; i < used_; ++i) {
        Tween& t = SlotAt(i);
        if (t.alive && !t.finishing) Kill(t, false);
    }
}

// -------------------------------------------------------------------------------------------
// Handle
// -------------------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return engine_ && engine_->Find(index_, generation_) != nullptr;
}

bool TweenHandle::IsPlaying() const {
    const auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr;
    return t && !t->paused;
}

void TweenHandle::Pause() const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) t->paused = true;
}

void TweenHandle::Play() const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) t->paused = false;
}

void TweenHandle::Kill(bool complete) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr)
        engine_->Kill(*t, complete);
}

float TweenHandle::Elapsed() const {
    const auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr;
    return t ? t->position : 0.0f;
}

float TweenHandle::Duration() const {
    const auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr;
    return t ? t->LoopDuration() : 0.0f;
}

int TweenHandle::CompletedLoops() const {
    const auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr;
    return t ? t->completedLoops : 0;
}

TweenHandle TweenHandle::SetEase(Ease ease) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->ease = ease;
        t->useCurve = false;
    }
    return *this;
}

TweenHandle TweenHandle::SetEase(const AnimationCurve& curve) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->curve.SetKeys(curve.Keys());
        t->useCurve = true;
    }
    return *this;
}

TweenHandle TweenHandle::SetDelay(float seconds, bool beforeEveryLoop) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        if (!(seconds >= 0.0f)) {
            spdlog::warn("TweenEngine: delay {} is not a time; using no delay", seconds);
            seconds = 0.0f;
        }
        t->delay = seconds;
        t->delayEveryLoop = beforeEveryLoop;
        // Only a tween that has not started yet waits out a newly set first delay.
        if (!t->started) t->inDelay = seconds > 0.0f;
    }
    return *this;
}

TweenHandle TweenHandle::SetLoops(int count, LoopType type) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        if (count < -1) {
            spdlog::warn("TweenEngine: loop count {} means nothing; looping forever", count);
            count = -1;
        }
        t->loops = count == 0 ? 1 : count;
        t->loopType = type;
    }
    return *this;
}

TweenHandle TweenHandle::SetRealTime(bool realTime) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) t->realTime = realTime;
    return *this;
}

TweenHandle TweenHandle::SetSpeedBased(bool speedBased) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr)
        t->speedBased = speedBased;
    return *this;
}

TweenHandle TweenHandle::SetDistance(float units) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) t->distance = units;
    return *this;
}

TweenHandle TweenHandle::SetTarget(uint64_t target) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) t->target = target;
    return *this;
}

TweenHandle TweenHandle::SetLink(const Object& object) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->linkSlot = object.SlotIndex();
        t->linkGeneration = object.Generation();
    }
    return *this;
}

TweenHandle TweenHandle::OnStart(TweenCallback callback) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->onStart = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnStep(TweenCallback callback) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->onStep = std::move(callback);
    }
    return *this;
}

TweenHandle TweenHandle::OnComplete(TweenCallback callback) const {
    if (auto* t = engine_ ? engine_->Find(index_, generation_) : nullptr) {
        t->onComplete = std::move(callback);
    }
    return *this;
}

}  // namespace em
