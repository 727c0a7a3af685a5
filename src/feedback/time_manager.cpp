/*
 * Bends the global clock for slow motions and freeze frames, and plays a particle effect in short
 * bursts. Each time operation stops the running sequence and starts its own, which picks up from
 * the current time scale. Because a stopped sequence never reaches its own clean-up, the flags
 * slowmo, bent_ and freezing_ live on the manager, where the next operation, StopEffects or
 * OnDisable can settle them. Restore is the common way back to normal time.
 */
#include "feedback/time_manager.h"

#include <algorithm>

#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/particles/particle_system.h"

namespace em {

namespace {

// Clamping the fraction keeps a long last frame, where elapsed time exceeds the duration, from
// overshooting the target.
float Lerp(float a, float b, float f) {
    return a + (b - a) * std::clamp(f, 0.0f, 1.0f);
}

void TraceEffect(const char* kind, float scale, float seconds) {
    if (Trace::Enabled())
        Trace::Write("time_effect", {{"kind", kind}, {"scale", scale}, {"seconds", seconds}});
}

}  // namespace

void MyTimeManager::Reflect(TypeBuilder<MyTimeManager>& t) {
    t.Field("fixedTimestep", &MyTimeManager::fixedTimestep)
        .Operation("SlowMotionOut", &MyTimeManager::SlowMotionOut);
}

void MyTimeManager::OnWake() {
    Time::SetTimeScale(1.0f);
}

void MyTimeManager::OnDisable() {
    // The running effect ended with the component; a slowed or frozen clock must not outlive it.
    if (bent_ || slowmo) Restore();
    slowmo = false;
}

void MyTimeManager::StopEffects() {
    StopAllSequences();
    // Checking both flags covers a slow motion that has not changed the scale yet. With neither
    // set, the clock is left alone, so a scale set elsewhere survives.
    if (bent_ || slowmo) Restore();
    slowmo = false;
}

void MyTimeManager::ApplyScale(float scale) {
    const float s = std::clamp(scale, 0.0f, 1.0f);
    Time::SetTimeScale(s);
    // With a fixedTimestep of 0.02, a scale of 0.2 gives a step of 0.004, so the number of physics
    // steps per real second stays the same.
    Time::SetFixedDeltaTime(s * fixedTimestep);
    bent_ = s != 1.0f;
}

void MyTimeManager::Restore() {
    freezing_ = false;
    Time::SetTimeScale(1.0f);
    Time::SetFixedDeltaTime(fixedTimestep);
    bent_ = false;
}

void MyTimeManager::SlowMotionInOut(float timeScaleTarget, float duration, float easeInDuration,
                                    float easeOutDuration) {
    slowmo = true;
    StopAllSequences();
    // A freeze frame stopped just above cannot clear this flag itself.
    freezing_ = false;
    TraceEffect("slow_motion", timeScaleTarget, easeInDuration + duration + easeOutDuration);
    StartSequence(
        SlowMotionInOutUpdate(timeScaleTarget, duration, easeInDuration, easeOutDuration));
}

void MyTimeManager::SlowMotionIn(float timeScaleTarget, float easeInDuration) {
    slowmo = true;
    StopAllSequences();
    freezing_ = false;
    StartSequence(SlowMotionInUpdate(timeScaleTarget, easeInDuration));
}

void MyTimeManager::SlowMotionOut(float easeOutDuration) {
    StopAllSequences();
    freezing_ = false;
    StartSequence(SlowMotionOutUpdate(easeOutDuration));
}

void MyTimeManager::FreezeFrame(float timeScaleTarget, float duration) {
    // A freeze ends by restoring scale 1, which would cut a held slow motion short.
    if (slowmo) return;
    StopAllSequences();
    TraceEffect("freeze_frame", timeScaleTarget, duration);
    StartSequence(FreezeFraming(timeScaleTarget, duration));
}

Sequence MyTimeManager::SlowMotionInOutUpdate(float timeScaleTarget, float duration,
                                              float easeInDuration, float easeOutDuration) {
    // Each step starts from the previous step's scale, so the gap closes fast, then slower.
    float t = 0.0f;
    while (t < easeInDuration) {
        t += Time::UnscaledDeltaTime();
        // For a target of 0.2 from scale 1, with three 0.1 s frames in a 0.3 s ease-in, the scale
        // goes 0.73, 0.38, 0.2; a straight line would pass through 0.47 in the middle.
        ApplyScale(Lerp(Time::TimeScale(), timeScaleTarget, t / easeInDuration));
        co_await NextFrame();
    }
    co_await WaitRealSeconds{duration};
    // Cleared before the ease-out, so from here a freeze frame is accepted and replaces the rest
    // of it.
    slowmo = false;
    t = 0.0f;
    while (t < easeOutDuration) {
        t += Time::UnscaledDeltaTime();
        ApplyScale(Lerp(Time::TimeScale(), 1.0f, t / easeOutDuration));
        co_await NextPhysicsStep();
    }
    // Without an ease-out the last applied step would still be the slow one.
    Restore();
}

Sequence MyTimeManager::SlowMotionInUpdate(float timeScaleTarget, float easeInDuration) {
    // Read once, before the loop changes the scale; this fixed start is what makes the path a
    // straight line.
    const float s0 = Time::TimeScale();
    float t = 0.0f;
    while (t < easeInDuration) {
        t += Time::UnscaledDeltaTime();
        ApplyScale(Lerp(s0, timeScaleTarget, t / easeInDuration));
        co_await NextFrame();
    }
}

Sequence MyTimeManager::SlowMotionOutUpdate(float easeOutDuration) {
    const float s0 = Time::TimeScale();
    float t = 0.0f;
    while (t < easeOutDuration) {
        t += Time::UnscaledDeltaTime();
        ApplyScale(Lerp(s0, 1.0f, t / easeOutDuration));
        co_await NextFrame();
    }
    // The last step reached 1; without any step (a duration of 0) this is the way back.
    Restore();
    // Cleared only after the ease-out, so freeze frames stay refused throughout it, unlike in
    // SlowMotionInOutUpdate.
    slowmo = false;
}

Sequence MyTimeManager::FreezeFraming(float timeScaleTarget, float duration) {
    Time::SetTimeScale(timeScaleTarget);
    // The scale is set without ApplyScale, so the flag must be raised here for StopEffects and
    // OnDisable to know there is something to undo.
    bent_ = true;
    freezing_ = true;
    // Real time is needed because at a scale of 0 a game-time wait would never end.
    co_await WaitRealSeconds{duration};
    Restore();
}

void MatrixManager::Reflect(TypeBuilder<MatrixManager>& t) {
    t.Field("matrixParticle", &MatrixManager::matrixParticle)
        .Operation("Toggle", &MatrixManager::Toggle);
}

void MatrixManager::OnWake() {
    if (matrixParticle) matrixParticle->Stop(true);
}

void MatrixManager::Toggle() {
    if (!matrixParticle) return;
    matrixParticle->Play(true);
    StartSequence(DelayStop());
}

Sequence MatrixManager::DelayStop() {
    // Game time stretches with slow motion: at scale 0.5 the burst lasts 0.4 real seconds.
    co_await WaitSeconds{0.2f};
    if (matrixParticle) matrixParticle->Stop(true);
}

}  // namespace em
