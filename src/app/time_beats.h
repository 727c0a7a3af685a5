#pragma once
// The game's big moments in time: a slow-motion beat as the group whose shattering wins the
// level breaks, and a freeze of a few frames on a failed mining gate and on a rock hit. They go
// through the scene's time manager, and only bend the clock while the game is not paused.
//
//   {"type": "MyTimeManager"}, {"type": "TimeBeats", "timeManager": {"ref": ".", "component":
//   "MyTimeManager"}} an obstacle's onHit: {"target": {"find": "TimeBeats"}, "call": "FreezeHit"}

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class MyTimeManager;

class TimeBeats : public Component {
  public:
    static void Reflect(TypeBuilder<TimeBeats>& t);

    /// The clock the beats bend; without one they do nothing.
    Ref<MyTimeManager> timeManager;
    /// The beat before the win: time scale, and seconds of real time easing in, holding and
    /// easing out.
    float beatScale = 0.3f;
    float beatEaseIn = 0.08f, beatHold = 0.3f, beatEaseOut = 0.25f;
    /// A freeze frame: time scale and seconds of real time (four frames at 60 a second).
    float freezeScale = 0.02f;
    float freezeSeconds = 0.066f;

    /// Listens to the shaft's last shattering and to failed mining gates.
    void OnWake() override;
    void OnDestroy() override;

    void SlowBeat();
    void FreezeHit();

  private:
    /// The time manager, unless the game is paused (a pause owns the clock).
    MyTimeManager* FreeClock() const;
};

void RegisterTimeBeatsType();

}  // namespace em
