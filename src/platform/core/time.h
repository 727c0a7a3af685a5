#pragma once
// Game time. The engine advances it once per frame; game code reads it through Time::.
//
// Scaled time runs at the time scale (0 pauses it: no physics step runs), unscaled time is the
// real frame length. Physics runs in fixed steps from an accumulator of scaled time; during a
// step Time::DeltaTime() reads as the step length.

#include <cstdint>

namespace em {

/// The clock's state for one engine; plain data.
struct TimeState {
    float deltaTime = 0.0f;          // scaled seconds of this frame (the step length in a step)
    float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    float frameDeltaTime = 0.0f;     // scaled seconds of this frame, also during a step
    float fixedDeltaTime = 0.02f;    // physics step length, scaled seconds
    float timeScale = 1.0f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longest frame counted: a hitch never runs a burst
    double time = 0.0;                     // scaled seconds since start
    double unscaledTime = 0.0;             // real seconds since start
    double fixedTime = 0.0;                // scaled time of the last physics step
    int64_t frameCount = 0;
    uint64_t physicsStepCount = 0;
    int targetFrameRate = -1;  // -1: no cap other than vsync
    // Most physics steps one frame runs; due steps beyond it are dropped (one warning). A
    // frame clamped to maximumDeltaTime at time scale 1 needs 17: the cap bites on a tiny
    // step length or a large time scale.
    int maximumStepsPerFrame = 20;
    bool inPhysicsStep = false;
    // Set by Time::RealignPhysicsSteps: the next frame starts the step accumulator afresh.
    bool realignSteps = false;
};

/// Decides how many physics steps a frame runs. Keeps its remainder between frames.
class FrameClock {
  public:
    /// Advances `state` by one frame of `realSeconds` and returns the number of physics steps
    /// the frame must run.
    int BeginFrame(TimeState& state, double realSeconds);
    /// Called by the frame loop around each step.
    void BeginStep(TimeState& state);
    void EndStep(TimeState& state);

    /// Frames in which physics time was dropped by the step cap.
    int64_t DroppedFrames() const { return droppedFrames_; }

  private:
    double accumulator_ = 0.0;
    int64_t droppedFrames_ = 0;
};

/// Read and set the current engine's clock.
class Time {
  public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    /// Scaled seconds since the game started.
    static double Now();
    static double UnscaledNow();
    static int64_t FrameCount();
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static bool InPhysicsStep();
    /// From the next frame on, physics steps fall as they would from a fresh start: the time
    /// left over towards the next step is dropped. What happens in a stretch of play that
    /// starts here (a level) then no longer depends on how earlier frames, hitches or time
    /// effects left the step accumulator.
    static void RealignPhysicsSteps();
    static TimeState& State();
};

}  // namespace em
