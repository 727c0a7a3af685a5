#include "app/time_beats.h"

#include "app/game_screens.h"
#include "feedback/time_manager.h"
#include "platform/content/reflection.h"
#include "track/ending_manager.h"
#include "track/mining_gate.h"

namespace em {

void TimeBeats::Reflect(TypeBuilder<TimeBeats>& t) {
    t.Field("timeManager", &TimeBeats::timeManager)
        .Field("beatScale", &TimeBeats::beatScale, {0.05f, 1.0f})
        .Field("beatEaseIn", &TimeBeats::beatEaseIn, {0.0f, 2.0f})
        .Field("beatHold", &TimeBeats::beatHold, {0.0f, 2.0f})
        .Field("beatEaseOut", &TimeBeats::beatEaseOut, {0.0f, 2.0f})
        .Field("freezeScale", &TimeBeats::freezeScale, {0.0f, 1.0f})
        .Field("freezeSeconds", &TimeBeats::freezeSeconds, {0.0f, 0.5f})
        .Operation("SlowBeat", &TimeBeats::SlowBeat)
        .Operation("FreezeHit", &TimeBeats::FreezeHit);
}

void TimeBeats::OnWake() {
    EndingManager::lastShatter().Subscribe(*this, [this] {
        if (IsRunning()) SlowBeat();
    });
    MiningGate::failedGate().Subscribe(*this, [this] {
        if (IsRunning()) FreezeHit();
    });
}

void TimeBeats::OnDestroy() {
    EndingManager::lastShatter().Unsubscribe(*this);
    MiningGate::failedGate().Unsubscribe(*this);
}

MyTimeManager* TimeBeats::FreeClock() const {
    if (const PausePanel* pause = PausePanel::Find(); pause && pause->IsPaused()) return nullptr;
    MyTimeManager* clock = timeManager.Get();
    return clock && clock->IsRunning() ? clock : nullptr;
}

void TimeBeats::SlowBeat() {
    if (MyTimeManager* clock = FreeClock())
        clock->SlowMotionInOut(beatScale, beatHold, beatEaseIn, beatEaseOut);
}

void TimeBeats::FreezeHit() {
    if (MyTimeManager* clock = FreeClock()) clock->FreezeFrame(freezeScale, freezeSeconds);
}

void RegisterTimeBeatsType() {
    RegisterComponent<TimeBeats>("TimeBeats");
}

}  // namespace em
