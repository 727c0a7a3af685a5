/*
 * Turns mining, evolution and failed-gate calls into animator triggers, timed impacts and tweens
 * of the tool. StartMining and EolMine set the animator's speed to 0 and start a sequence; both
 * sequences end up in Impact, which plays the sound, fires the shared hit event and vibrates. Pose
 * changes go through PoseTo, which keeps its tweens in pose_ so that a later Upgrade or Hold can
 * end them first. The failed-gate subscription is made at the first enable and lasts until the
 * component is destroyed.
 */
#include "track/tool_instance.h"

#include "feedback/vfx_controller.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/services/haptics.h"
#include "platform/tween/transform_tweens.h"
#include "player/player.h"
#include "track/mining_gate.h"
#include "track/track_time.h"

namespace em {

// The strings have to match the parameter names in the carrier's animator. Upgrade(true) fires
// _upgrade and Upgrade(false) fires _upgradeE.
const int ToolInstance::_mineHash = Animator::StringToHash("Mine");
const int ToolInstance::_eolMine = Animator::StringToHash("EolMine");
const int ToolInstance::_speed = Animator::StringToHash("Velocity");
const int ToolInstance::_upgrade = Animator::StringToHash("Upgrade");
const int ToolInstance::_upgradeE = Animator::StringToHash("UpgradeE");
const int ToolInstance::_getGit = Animator::StringToHash("GetHit");

void ToolInstance::Reflect(TypeBuilder<ToolInstance>& t) {
    t.Field("_animator", &ToolInstance::_animator)
        .Field("_tool", &ToolInstance::_tool)
        .Field("_holdHigh", &ToolInstance::_holdHigh)
        .Field("_holdMine", &ToolInstance::_holdMine)
        .Field("_ps", &ToolInstance::_ps)
        .Field("_hitFx", &ToolInstance::_hitFx)
        .Field("_OnPlayerHit", &ToolInstance::_OnPlayerHit)
        .Operation("FailedGate", &ToolInstance::FailedGate)
        .Operation("GameStarted", &ToolInstance::GameStarted)
        .Operation("StartMining", &ToolInstance::StartMining)
        .Operation("StopMinig", &ToolInstance::StopMinig)
        .Operation("EolMine", &ToolInstance::EolMine)
        .Operation("UpdatedLvl", &ToolInstance::UpdatedLvl)
        .Operation("Upgrade", &ToolInstance::Upgrade);
}

void ToolInstance::UseCarrierAnimator(Animator* animator) {
    if (!_animator) _animator = animator;
}

void ToolInstance::OnFirstFrame() {
    Scale = glm::vec3(1.0f);
}

void ToolInstance::OnEnable() {
    // A tool enabled in mid-race was not there for the start, so it sets the running speed itself.
    if (const Player* p = Player::Instance(); p && p->gameStarted) GameStarted();
    // Subscribed from the first enable to the end: the tools swap places as the units change,
    // and a disabled one ignores the event instead of leaving the list.
    if (!listening_) {
        MiningGate::failedGate().Subscribe(*this, [this] {
            if (IsRunning()) FailedGate();
        });
        listening_ = true;
    }
}

void ToolInstance::OnDisable() {}

void ToolInstance::OnDestroy() {
    if (listening_) {
        MiningGate::failedGate().Unsubscribe(*this);
        listening_ = false;
    }
}

void ToolInstance::FailedGate() {
    if (Animator* a = _animator.Get()) a->SetTrigger(_getGit);
}

void ToolInstance::GameStarted() {
    if (Animator* a = _animator.Get()) a->SetFloat(_speed, 1.0f);
}

void ToolInstance::StartMining() {
    if (Animator* a = _animator.Get()) a->SetFloat(_speed, 0.0f);
    StartSequence(InputUpdate());
}

void ToolInstance::StopMinig() {
    // Impacts still to come are dropped with the sequence. The animator's speed stays at 0 until
    // GameStarted sets it to 1 again.
    StopAllSequences();
}

void ToolInstance::EolMine() {
    if (Animator* a = _animator.Get()) a->SetFloat(_speed, 0.0f);
    StartSequence(EOlMine());
}

void ToolInstance::Impact() {
    if (Trace::Enabled())
        Trace::Write("tool_impact", {{"tool", std::string(GetGameObject().Name())}});
    // The hit sounds before the group it breaks (the event) does.
    Sound::PlayAt("mine_hit",
                  _hitFx ? _hitFx->GetTransform().Position() : GetTransform().Position());
    if (_OnPlayerHit) _OnPlayerHit->Invoke();
    Haptics::Heavy();
}

Sequence ToolInstance::InputUpdate() {
    const double start = Time::Now();
    // Counted from the start of the run, the impacts fall at 0.6, 1.1, 1.6 and 2.1 s, and the run
    // ends at 2.25 s.
    co_await WaitUntilTime(start + kLeadIn);
    for (int i = 0; i < kSwings; ++i) {
        // Worked out from the run's start and not from the last resume, so a late frame does not
        // push back the swings after it.
        const double swing = start + kLeadIn + i * (kToImpact + kAfterImpact);
        if (Animator* a = _animator.Get()) a->SetTrigger(_mineHash);
        co_await WaitUntilTime(swing + kToImpact);
        Impact();
        if (VFXController* vfx = VFXController::Instance()) {
            const glm::vec3 at =
                _hitFx ? _hitFx->GetTransform().Position() : GetTransform().Position();
            vfx->SpawnFX(VFXController::FXs::PickHit, at, nullptr, 0.0f);
        }
        co_await WaitUntilTime(swing + kToImpact + kAfterImpact);
    }
}

Sequence ToolInstance::EOlMine() {
    const double start = Time::Now();
    if (Animator* a = _animator.Get()) a->SetTrigger(_eolMine);
    co_await WaitUntilTime(start + kToImpact);
    Impact();
    if (ParticleSystem* fx = _hitFx.Get()) fx->Play();
    co_await WaitUntilTime(start + kToImpact + kAfterImpact);
}

void ToolInstance::UpdatedLvl() {
    GameObject* tool = _tool.Get();
    // Tools swap places as the units change; only the one now shown may grow or trigger an
    // evolution.
    if (!tool || !tool->ActiveInHierarchy()) return;
    Player* player = Player::Instance();
    if (!player) return;
    // Read before SetObject can change the player's object, so a fill of 1 still scales this tool
    // to the full 1.4.
    const float f = player->GetFill();
    if (f >= 1.0f) player->SetObject(true);
    // Scale is 1 after the first frame, so a fill of 0.5 gives 1 + 0.4 × 0.5 = 1.2 on each axis.
    // The target is absolute, so repeated calls do not add up.
    Tweens::Scale(tool->GetTransform(), Scale + glm::vec3(0.4f * f), 0.1f).SetEase(Ease::Linear);
    if (ParticleSystem* ps = _ps.Get()) ps->Play();
}

void ToolInstance::Upgrade(bool start) {
    if (Animator* a = _animator.Get()) a->SetTrigger(start ? _upgrade : _upgradeE);
    // Tweens left from an earlier pose would go on moving the same transform against the new ones,
    // including a fall that is still waiting out its delay.
    KillPose();
    const Transform* held = _holdMine.Get();
    if (!start) {
        // Slots 0 and 1 are free to use here because KillPose has just ended whatever they held.
        if (held) PoseTo(*held, 0.0f, 0);
        return;
    }
    const Transform* high = _holdHigh.Get();
    if (!high) return;
    // The raise takes slots 0 and 1 and the fall 2 and 3, so both can be pending together. The
    // fall starts after 0.25 + 0.45 = 0.7 s and ends at 0.95 s.
    PoseTo(*high, 0.0f, 0);
    // The raise is a flourish: nothing else brings the tool down, and a raised tool would
    // stay above the runner's head for the rest of the level.
    if (held) PoseTo(*held, kPoseSeconds + kRaisedSeconds, 2);
}

void ToolInstance::PoseTo(const Transform& pose, float delay, size_t slot) {
    GameObject* tool = _tool.Get();
    if (!tool) return;
    Transform& t = tool->GetTransform();
    // Fills two entries, so slot may be at most 2 in the four-entry array. Both tweens share the
    // delay and length, which keeps turn and move in step.
    pose_[slot] = Tweens::LocalRotate(t, pose.LocalRotation(), kPoseSeconds).SetDelay(delay);
    pose_[slot + 1] = Tweens::LocalMove(t, pose.LocalPosition(), kPoseSeconds).SetDelay(delay);
}

void ToolInstance::KillPose() {
    for (TweenHandle& h : pose_)
        h.Kill();
}

void ToolInstance::Hold() {
    // Has to come before the pose is set, or a running tween would move the tool away again on its
    // next update.
    KillPose();
    GameObject* tool = _tool.Get();
    const Transform* held = _holdMine.Get();
    if (!tool || !held) return;
    tool->GetTransform().SetLocalRotation(held->LocalRotation());
    tool->GetTransform().SetLocalPosition(held->LocalPosition());
}

}  // namespace em
