#include "track/tool_instance.h"

#include <fmt/format.h>

#include <optional>

#include "feedback/vfx_controller.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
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
        .Field("_events", &ToolInstance::_events)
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
    MakeRoomForImpact();
}

void ToolInstance::OnWake() {
    MakeRoomForImpact();
}

void ToolInstance::MakeRoomForImpact() {
    // One tool swings at a time on a carrier: room for one listener beside the others.
    if (AnimationEvents* events = _animator ? CarrierEvents() : nullptr)
        events->ReserveListeners(kImpactEvent, 1);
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
    StartSequence(Swing(_eolMine, Sparks::Own, Time::Now() + kSwingSeconds));
}

// What one swing's listener notes: the clip has shown the blow. A local of the swing's
// sequence, so a stopped swing takes its listener along.
struct ToolInstance::Strike {
    bool landed = false;
    void Land() { landed = true; }
};

AnimationEvents* ToolInstance::CarrierEvents() {
    if (AnimationEvents* e = _events.Get()) return e;
    if (Animator* a = _animator.Get()) _events = a->GetGameObject().GetComponent<AnimationEvents>();
    return _events.Get();
}

void ToolInstance::Impact(Sparks sparks) {
    ++strikes_;
    if (Trace::Enabled())
        Trace::Write("tool_impact", {{"tool", std::string(GetGameObject().Name())}});
    const glm::vec3 tip = _hitFx ? _hitFx->GetTransform().Position() : GetTransform().Position();
    // The hit sounds before the group it breaks (the event) does.
    Sound::PlayAt("mine_hit", tip);
    if (_OnPlayerHit) _OnPlayerHit->Invoke();
    Haptics::Heavy();
    if (sparks == Sparks::Own) {
        if (ParticleSystem* fx = _hitFx.Get()) fx->Play();
    } else if (VFXController* vfx = VFXController::Instance()) {
        vfx->SpawnFX(VFXController::FXs::PickHit, tip, nullptr, 0.0f);
    }
}

Sequence ToolInstance::Swing(int trigger, Sparks sparks, double end) {
    Animator* animator = _animator.Get();
    AnimationEvents* events = animator ? CarrierEvents() : nullptr;
    if (animator && !events && !warnedNoEvents_) {
        warnedNoEvents_ = true;
        Log::Warning(fmt::format("ToolInstance on '{}': the carrier '{}' has no AnimationEvents "
                                 "beside its animator, so no swing clip can say when the tool "
                                 "strikes; each impact lands as its swing ends",
                                 GetGameObject().Name(), animator->GetGameObject().Name()),
                     this);
    }
    Strike strike;
    std::optional<AnimationEventListener> blow;
    if (events) blow.emplace(*events, kImpactEvent, VoidHandler::Method<&Strike::Land>(strike));
    if (animator) animator->SetTrigger(trigger);
    // The clip plays its events as the animator advances, before the frame's sequences: the
    // tool strikes in the frame that shows the blow, once however far that frame jumped.
    while (!strike.landed && Time::Now() < end)
        co_await NextFrame();
    const bool listened = blow.has_value();
    blow.reset();
    if (!strike.landed && listened && !warnedNoImpact_) {
        warnedNoImpact_ = true;
        // Looked up again: the carrier may have gone during the swing.
        const Animator* carrier = _animator.Get();
        Log::Warning(fmt::format("ToolInstance on '{}': the swing on '{}' played no '{}' event "
                                 "within {} s (its clip needs an event calling PlayEvent(\"{}\") "
                                 "at the impact frame); the impact lands as the swing ends",
                                 GetGameObject().Name(),
                                 carrier ? carrier->GetGameObject().Name() : "a carrier now gone",
                                 kImpactEvent, kSwingSeconds, kImpactEvent),
                     this);
    }
    Impact(sparks);
    if (Time::Now() < end) co_await WaitUntilTime(end);
}

Sequence ToolInstance::InputUpdate() {
    // Each swing is timed from the start, so a late frame never delays the ones after it.
    const double start = Time::Now();
    for (int i = 0; i < kSwings; ++i) {
        const double swing = start + kLeadIn + i * kSwingSeconds;
        if (Time::Now() < swing) co_await WaitUntilTime(swing);
        co_await Swing(_mineHash, Sparks::Pooled, swing + kSwingSeconds);
    }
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
