#include "platform/core/time.h"

#include <algorithm>

#include "platform/core/engine.h"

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
    if (s.timeScale <= 0.0f || s.fixedDeltaTime <= 0.0f) return 0;
    accumulator_ += s.deltaTime;
    // A small tolerance keeps 50 steps in 50 × 0.02 s even when the sum rounds just below.
    const double step = s.fixedDeltaTime;
    int steps = 0;
    while (accumulator_ + 1e-7 >= step) {
        accumulator_ -= step;
        ++steps;
    }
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
    return Engine::Current().GetTime();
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
    State().fixedDeltaTime = std::max(s, 0.0001f);
}
float Time::TimeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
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

}  // namespace em
