#pragma once
// The game's big moments in time: a slow-motion beat as the group whose shattering wins the
// level breaks, and a freeze of a few frames on a failed mining gate and on a rock hit. They go
// through the scene's time manager, and only bend the clock while the game is not paused.
//
// They change what the player sees, never what the level pays or whether it is won: a freeze
// stops game time outright (scale 0, so the physics steps fall where they would have) and
// starts a frame after the hit, once the hit's own next-frame consequences have run; a new
// level stops any effect and starts the physics steps afresh (see LevelLoader); Settle, wired
// to the win and fail screens, ends a slow motion there.
//
//   {"type": "MyTimeManager"}, {"type": "TimeBeats", "timeManager": {"ref": ".", "component":
//   "MyTimeManager"}} an obstacle's onHit: {"target": {"find": "TimeBeats"}, "call": "FreezeHit"}

#include "platform/content/callback_list.h"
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
    /// A freeze frame: time scale and seconds of real time (four frames at 60 a second). Above
    /// 0 the frozen frames would still creep game time forward and shift the physics steps.
    float freezeScale = 0.0f;
    float freezeSeconds = 0.066f;

    /// Listens to the shaft's last shattering, to failed mining gates and to levels starting
    /// (which end any effect at once).
    void OnWake() override;
    void OnDestroy() override;

    void SlowBeat();
    /// Freezes from the next frame on.
    void FreezeHit();
    /// A screen takes over (win, fail): a slow motion ends here, the clock back at 1. A
    /// freeze, a few frames that end by themselves, is left to finish.
    void Settle();

  private:
    /// The time manager, unless the game is paused (a pause owns the clock).
    MyTimeManager* FreeClock() const;
    Sequence FreezeAfterFrame();
    ScopedConnection levelStarted_;
};

void RegisterTimeBeatsType();

}  // namespace em
