/*
 * Drives the runner through a fixed script, written as one coroutine whose waits set the pace. Run
 * alternates EnterLevel, which loads a level and puts the character back to its starting state,
 * with EnterRun, which sets it moving, and reports each phase through Mark. Loader and player are
 * checked once in OnEnable and relied on afterwards; the controller, character and ragdoll are
 * optional and tested at each use.
 */
#include "player/runner_demo.h"

#include <fmt/format.h>

#include "flow/level_loader.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "player/character_animations.h"
#include "player/evolution_unit_manager.h"
#include "player/player.h"
#include "player/ragdoll.h"

namespace em {

void RunnerDemo::Reflect(TypeBuilder<RunnerDemo>& t) {
    t.Field("loader", &RunnerDemo::loader)
        .Field("player", &RunnerDemo::player)
        .Field("character", &RunnerDemo::character)
        .Field("ragdoll", &RunnerDemo::ragdoll)
        .Field("unitsPerStep", &RunnerDemo::unitsPerStep)
        .Field("stepSeconds", &RunnerDemo::stepSeconds)
        .Field("gainColor", &RunnerDemo::gainColor);
}

void RunnerDemo::OnEnable() {
    if (!loader || !player) {
        Log::Error("RunnerDemo: loader and player must be set; the demo does not run", this);
        return;
    }
    StartSequence(Run());
}

// Keeps the pointer, not a copy, so `what` must outlive the phase; string literals do.
void RunnerDemo::Mark(const char* what) {
    phase = what;
    if (Trace::Enabled()) {
        const Player* p = player.Get();
        Trace::Write("runner_demo", {{"phase", what},
                                     {"units", p ? p->CurrentLvl() : 0},
                                     {"tool", p ? p->CurrentObjectIndex() : -1},
                                     {"level", loader ? loader->GetLevelNumber() : 0}});
    }
}

void RunnerDemo::EnterRun() {
    if (PlayerController* c = player->playerController.Get()) c->OnGameEnter();
    player->StartRace();
}

Sequence RunnerDemo::EnterLevel(bool next) {
    if (next) loader->NextLevel();
    loader->SetLevel();
    if (PlayerController* c = player->playerController.Get()) {
        // The order matters: OnLevelLoaded sets the speed to 0 and disables the follower, then
        // MoveTo enables it again at the start of the track. The runner so stands there until
        // EnterRun gives it the forward speed.
        c->OnLevelLoaded();
        c->MoveTo(0.0, true);
    }
    if (Characters::CharacterAnimations* a = character.Get()) {
        // The win phase leaves the first two set; without this the retry would begin still
        // dancing.
        a->SetWin(false);
        a->SetDancing(false);
        a->SetDead(false);
    }
    if (Utils::Ragdoll* r = ragdoll.Get()) r->Disable();
    co_await WaitSeconds(1.0f);
}

Sequence RunnerDemo::Run() {
    co_await NextFrame();  // every component has had its first frame
    Mark("idle");
    co_await EnterLevel(false);
    Mark("run");
    EnterRun();
    co_await WaitSeconds(1.0f);

    // Grow the units until the tool has changed twice.
    Mark("grow");
    // Read after the race has started, so a tool given before this point does not count as a
    // change.
    int shown = player->CurrentObjectIndex();
    // The cap lets the demo go on if the tool never changes twice: with 30 units every 1.2 s it
    // gives up after 1200 units, about 48 s. A step that skips over a tool still counts as one
    // change.
    for (int step = 0; toolChanges < 2 && step < 40; ++step) {
        EvolutionUnitManager::Instance()->UpdateEvolutionUnit(unitsPerStep, gainColor);
        if (player->CurrentObjectIndex() != shown) {
            shown = player->CurrentObjectIndex();
            ++toolChanges;
            Mark("tool changed");
        }
        co_await WaitSeconds(stepSeconds);
    }
    Mark("swing");
    // Halts the follower only; the controller stays enabled, unlike after the win and lose hooks.
    if (PlayerController* c = player->playerController.Get()) c->SetFollowSpeed(0.0f);
    for (int swing = 0; swing < 2; ++swing) {
        if (Characters::CharacterAnimations* a = character.Get()) a->Attack();
        co_await WaitSeconds(0.7f);
    }

    Mark("next level");
    co_await EnterLevel(true);
    Mark("run");
    EnterRun();
    co_await WaitSeconds(2.0f);
    Mark("hit");
    if (PlayerController* c = player->playerController.Get()) c->HitWall();
    if (Characters::CharacterAnimations* a = character.Get())
        if (Animator* anim = a->animator.Get()) anim->SetTrigger("GetHit");
    // The knock-back recovery takes 0.5 s, which leaves about 2 s of running at forward speed
    // before the win.
    co_await WaitSeconds(2.5f);

    Mark("win");
    if (PlayerController* c = player->playerController.Get()) c->OnWinEnter();
    player->EndRace();
    if (Characters::CharacterAnimations* a = character.Get()) {
        a->SetWin(true);
        a->SetDancing(true);
    }
    co_await WaitSeconds(3.0f);

    Mark("retry");
    // False skips NextLevel, so the level just won is loaded again.
    co_await EnterLevel(false);
    EnterRun();
    co_await WaitSeconds(1.5f);
    Mark("lose");
    if (PlayerController* c = player->playerController.Get()) c->OnLoseEnter();
    player->EndRace();
    if (Characters::CharacterAnimations* a = character.Get()) a->SetDead(true);
    // Comes after SetDead because enabling the ragdoll switches its animator off and leaves the
    // limbs to physics.
    if (Utils::Ragdoll* r = ragdoll.Get()) r->Enable();
    co_await WaitSeconds(3.0f);
    Mark("done");
}

void RegisterRunnerDemoTypes() {
    RegisterComponent<RunnerDemo>("RunnerDemo");
}

}  // namespace em
