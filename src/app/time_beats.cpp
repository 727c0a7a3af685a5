/*
 * Ties game events to changes in the speed of time: waking hooks the events to a slow motion, a
 * freeze or a reset, and destruction unhooks them. Both effects get the clock through one check
 * that refuses while a pause is on, whereas the reset and Settle fetch it directly. The freeze
 * runs as a sequence and makes that check twice.
 */
#include "app/time_beats.h"

#include "app/game_screens.h"
#include "feedback/time_manager.h"
#include "flow/level.h"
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
        .Operation("FreezeHit", &TimeBeats::FreezeHit)
        .Operation("Settle", &TimeBeats::Settle);
}

void TimeBeats::OnWake() {
    EndingManager::lastShatter().Subscribe(*this, [this] {
        // The subscription lasts from wake to destroy, so a component that is not running in
        // between ignores the event here.
        if (IsRunning()) SlowBeat();
    });
    MiningGate::failedGate().Subscribe(*this, [this] {
        if (IsRunning()) FreezeHit();
    });
    levelStarted_ = Level::levelStarted().Connect([this](Level*) {
        // Sequences stop first: a freeze still waiting for its next frame would otherwise begin
        // after the effects were ended.
        StopAllSequences();
        if (MyTimeManager* clock = timeManager.Get()) clock->StopEffects();
    });
}

void TimeBeats::OnDestroy() {
    // The handlers capture this, so they must not outlive the component.
    EndingManager::lastShatter().Unsubscribe(*this);
    MiningGate::failedGate().Unsubscribe(*this);
    levelStarted_.Reset();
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
    if (FreeClock()) StartSequence(FreezeAfterFrame());
}

void TimeBeats::Settle() {
    MyTimeManager* clock = timeManager.Get();
    if (clock && !clock->Freezing()) clock->StopEffects();
}

Sequence TimeBeats::FreezeAfterFrame() {
    // The hit's own frame-later consequences (a failed gate's blast, the units it takes) run
    // first, on the frame they would have run on without the freeze.
    co_await NextFrame();
    // Asked again because a pause may have begun, or the clock gone, during the wait.
    if (MyTimeManager* clock = FreeClock()) clock->FreezeFrame(freezeScale, freezeSeconds);
}

void RegisterTimeBeatsType() {
    RegisterComponent<TimeBeats>("TimeBeats");
}

}  // namespace em
