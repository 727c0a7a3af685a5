/*
 * Turns each frame's real length into scaled time and a count of fixed physics steps, and gives
 * game code access to the resulting clock. BeginFrame updates the state and returns the step
 * count; BeginStep and EndStep then bracket each step, swapping the delta time to the step length
 * and back. The accessors work on the current runtime's state, so setters change what the next
 * BeginFrame reads.
 */
#include "platform/core/time.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/core/runtime.h"

namespace em {

int FrameClock::BeginFrame(TimeState& s, double realSeconds) {
    const float real = static_cast<float>(std::max(0.0, realSeconds));
    const float counted = std::min(real, s.maximumDeltaTime);
    s.unscaledDeltaTime = real;
    s.deltaTime = counted * s.timeScale;
    s.frameDeltaTime = s.deltaTime;
    s.unscaledTime += real;
    s.time += s.deltaTime;
    ++s.frameCount;
    // Handled before the pause check, so a request is used up even in a paused frame; this frame's
    // own time still counts below.
    if (s.realignSteps) {
        s.realignSteps = false;
        accumulator_ = 0.0;
    }
    // While paused the accumulator keeps its remainder for when time resumes.
    if (s.timeScale <= 0.0f || s.fixedDeltaTime <= 0.0f) return 0;
    accumulator_ += s.deltaTime;
    // A small tolerance keeps 50 steps in 50 × 0.02 s even when the sum rounds just below.
    // Counted by division, never by a loop: a tiny step length must not stall the frame.
    const double step = s.fixedDeltaTime;
    // With a 0.02 s step, 0.05 s accumulated gives 2 steps and leaves 0.01 s.
    const double due = std::floor((accumulator_ + 1e-7) / step);
    const int cap = std::max(1, s.maximumStepsPerFrame);
    if (due > cap) {
        // Time the cap cannot run is dropped, so a hitch is not followed by a burst.
        if (droppedFrames_++ == 0)
            Log::Warning(fmt::format(
                "Physics fell behind: {:.0f} steps of {} s were due in one frame; ran {} and "
                "dropped the rest (later drops are not logged)",
                due, s.fixedDeltaTime, cap));
        accumulator_ = 0.0;
        return cap;
    }
    const int steps = static_cast<int>(due);
    accumulator_ -= steps * step;
    // The tolerance can grant a step slightly early, leaving a tiny negative remainder.
    if (accumulator_ < 0.0) accumulator_ = 0.0;
    return steps;
}

void FrameClock::BeginStep(TimeState& s) {
    s.inPhysicsStep = true;
    s.deltaTime = s.fixedDeltaTime;
    s.fixedTime += s.fixedDeltaTime;
    ++s.physicsStepCount;
}

void FrameClock::EndStep(TimeState& s) {
    s.inPhysicsStep = false;
    s.deltaTime = s.frameDeltaTime;
}

TimeState& Time::State() {
    return *Runtime::Current().time;
}
float Time::DeltaTime() {
    return State().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return State().fixedDeltaTime;
}
void Time::SetFixedDeltaTime(float s) {
    // The floor keeps the step above zero, which BeginFrame would treat as no physics.
    State().fixedDeltaTime = std::max(s, 0.0001f);
}
float Time::TimeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes a pause, so scaled time never runs backwards.
    State().timeScale = std::max(scale, 0.0f);
}
double Time::Now() {
    return State().time;
}
double Time::UnscaledNow() {
    return State().unscaledTime;
}
int64_t Time::FrameCount() {
    return State().frameCount;
}
int Time::TargetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    State().targetFrameRate = fps;
}
bool Time::InPhysicsStep() {
    return State().inPhysicsStep;
}
void Time::RealignPhysicsSteps() {
    State().realignSteps = true;
}

}  // namespace em
