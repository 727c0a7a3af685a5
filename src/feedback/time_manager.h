#pragma once
// Time effects for dramatic moments: a slow motion that eases in, holds and eases out; a slow
// motion that only eases in, with its matching ease-out; and a freeze frame that drops the time
// scale for a moment of real time. They act on the global time scale and keep the physics step
// proportional to it (0.02 s at scale 1), so physics slows down with everything else.
//
// At most one effect runs at a time: each operation stops the running one wherever it stands
// and starts from the time scale it left. While a slow motion holds, freeze frames are refused.
// Durations are seconds of real time. Whenever an effect ends, or the manager stops running in
// the middle of one, the time scale goes back to 1 and the physics step to `fixedTimestep`.
// Each slow motion and freeze frame that starts writes a "time_effect" trace line.
//
//   MyTimeManager::Instance()->SlowMotionInOut(0.2f, 1.0f, 0.3f, 0.5f);

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;
class ParticleSystem;

class MyTimeManager : public Singleton<MyTimeManager> {
  public:
    static void Reflect(TypeBuilder<MyTimeManager>& t);

    /// Physics step length at time scale 1, seconds.
    float fixedTimestep = 0.02f;

    /// Eases the time scale towards `timeScaleTarget` (clamped to 0..1) over `easeInDuration`,
    /// each frame closing part of the remaining gap, holds it `duration`, then eases back to 1
    /// over `easeOutDuration`, one step per physics step.
    void SlowMotionInOut(float timeScaleTarget, float duration, float easeInDuration,
                         float easeOutDuration);
    /// Moves the time scale in a straight line from where it is to `timeScaleTarget` over
    /// `easeInDuration` and leaves it there until SlowMotionOut.
    void SlowMotionIn(float timeScaleTarget, float easeInDuration);
    /// Moves the time scale in a straight line back to 1 over `easeOutDuration`.
    void SlowMotionOut(float easeOutDuration);
    /// Sets the time scale to `timeScaleTarget` (unclamped; the physics step is left alone) for
    /// `duration` seconds of real time, then back to 1. Ignored during a slow motion.
    void FreezeFrame(float timeScaleTarget, float duration);

    /// Ends the running effect at once: scale 1 and a step of fixedTimestep (a pause takes the
    /// clock from here and must not have an effect's sequence set the scale behind it).
    void StopEffects();

    /// Sets time scale 1.
    void OnWake() override;
    /// Leaves no bent time behind: scale 1 and a step of fixedTimestep when an effect was in
    /// force.
    void OnDisable() override;

    /// True from the start of SlowMotionInOut / SlowMotionIn until its ease-out begins (InOut)
    /// or SlowMotionOut finishes; freeze frames are ignored meanwhile.
    bool InSlowMotion() const { return slowmo; }
    /// True while a freeze frame holds the clock.
    bool Freezing() const { return freezing_; }

  private:
    Sequence SlowMotionInOutUpdate(float timeScaleTarget, float duration, float easeInDuration,
                                   float easeOutDuration);
    Sequence SlowMotionInUpdate(float timeScaleTarget, float easeInDuration);
    Sequence SlowMotionOutUpdate(float easeOutDuration);
    Sequence FreezeFraming(float timeScaleTarget, float duration);
    /// Clamps `scale` to 0..1, sets it and the physics step length that goes with it.
    void ApplyScale(float scale);
    void Restore();

    bool slowmo = false;
    bool bent_ = false;  // the time scale or step is not at rest because of this manager
    bool freezing_ = false;
};

/// Plays a particle effect for a fifth of a second of game time on request.
class MatrixManager : public Singleton<MatrixManager> {
  public:
    static void Reflect(TypeBuilder<MatrixManager>& t);

    /// The effect; editor-set.
    Ref<ParticleSystem> matrixParticle;

    /// Stops the effect.
    void OnWake() override;
    /// Plays the effect and stops it 0.2 s of game time later.
    void Toggle();

  private:
    Sequence DelayStop();
};

}  // namespace em
