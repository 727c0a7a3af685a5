#pragma once
// The tool an evolution object carries. It drives the carrier's animator: the four mining
// swings of a passed mining gate (StartMining), the single swings of the end shaft (EolMine),
// the hit reaction to a failed gate, the growth as the units fill the current level and the
// raised pose after an evolution. Every impact fires the shared hit event that cracks the
// block group and counts the gate down.
//
// The impact comes from the swing clip: an event at its impact frame calls the carrier's
// AnimationEvents ("PlayEvent", "Impact"), and the tool whose swing is under way strikes then:
// the hit sound, the hit event, the haptic pulse and the sparks at its tip, all in the frame
// the clip shows the blow. A swing cut short before that frame (mining stopped, the tool
// hidden or destroyed) strikes nothing; a swing whose clip plays no impact event lands its
// impact as the swing ends, and the log says so once.
//
//   {"type": "ToolInstance", "_animator": {"ref": "/Player/Visual"}, "_tool": {"ref": "Pick"},
//    "_holdHigh": {"ref": "HoldHigh"}, "_holdMine": {"ref": "HoldMine"},
//    "_hitFx": {"ref": "Pick/Tip"}, "_OnPlayerHit": {"asset": "PlayerHit"}}

#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "foundations/scriptable_event.h"
#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/particles/particle_system.h"
#include "platform/tween/tween_engine.h"
#include "player/carried_tool.h"
#include "utils/animation_events.h"

namespace em {

template <class T>
class TypeBuilder;

class ToolInstance : public Component, public CarriedTool {
  public:
    static void Reflect(TypeBuilder<ToolInstance>& t);

    // Swing timing, seconds of game time.
    static constexpr float kLeadIn = 0.25f;  // before the first swing of a mining run
    /// One swing: from one mining swing to the next, and an end-shaft swing's length. The
    /// clip's impact event must come within it.
    static constexpr float kSwingSeconds = 0.5f;
    static constexpr int kSwings = 4;
    /// The swing clip's event at its impact frame, played on the carrier's AnimationEvents.
    static constexpr const char* kImpactEvent = "Impact";
    // The raised pose after an evolution: up over kPoseSeconds, held kRaisedSeconds, then back
    // to the held pose over kPoseSeconds.
    static constexpr float kPoseSeconds = 0.25f;
    static constexpr float kRaisedSeconds = 0.45f;

    /// The carrier's animator; editor-set.
    Ref<Animator> _animator;
    /// The carrier's clip events; when unset, the AnimationEvents beside `_animator`.
    Ref<AnimationEvents> _events;
    /// The tool itself: scaled as it grows and re-posed.
    Ref<GameObject> _tool;
    /// Raised pose (after an evolution) and the held pose (the tool as it is carried, run or
    /// mining; the template's own pose of the tool).
    Ref<Transform> _holdHigh, _holdMine;
    /// Played as the tool grows.
    Ref<ParticleSystem> _ps;
    /// At the point of impact: the pooled PickHit effect appears there on mining swings, and
    /// it plays itself on end-shaft swings.
    Ref<ParticleSystem> _hitFx;
    /// Fired on every impact; the block groups and the gate counters listen to the same event.
    ScriptableEvent<>* _OnPlayerHit = nullptr;

    static const int _mineHash, _eolMine, _speed, _upgrade, _upgradeE, _getGit;

    GameObject* Tool() const override { return _tool.Get(); }
    /// Takes `animator` when `_animator` is unset.
    void UseCarrierAnimator(Animator* animator) override;

    void OnWake() override;
    void OnFirstFrame() override;
    /// Runs when the race has started; listens to failed mining gates while enabled.
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    /// A failed mining gate: the hit reaction.
    void FailedGate();
    /// The race began: run.
    void GameStarted();
    /// Stop running and swing four times, 0.5 s apart after 0.25 s (2.25 s in all).
    void StartMining();
    /// Ends any swing at once: one whose impact has not come strikes nothing.
    void StopMinig();
    /// One end-shaft swing (0.5 s).
    void EolMine();
    /// Impacts so far: the end shaft's step waits for the next one.
    int Strikes() const { return strikes_; }
    /// Grows with the player's progress toward the next object (evolving when full).
    void UpdatedLvl();
    /// The raised pose after an evolution (true: up over 0.25 s, back to the held pose after
    /// 0.45 s more), or the held pose (false, over 0.25 s).
    void Upgrade(bool start) override;
    /// The held pose at once, ending any pose change under way.
    void Hold() override;

  private:
    /// What sparks at the tip: the pooled PickHit effect (mining) or `_hitFx` itself (shaft).
    enum class Sparks { Pooled, Own };
    struct Strike;

    /// Room on the carrier's events for a swing's impact listener, made with the tool.
    void MakeRoomForImpact();
    Sequence InputUpdate();
    /// One swing until `end` (game time): fires `trigger` and strikes at the clip's impact
    /// event, or at `end` when none came.
    Sequence Swing(int trigger, Sparks sparks, double end);
    void Impact(Sparks sparks);
    AnimationEvents* CarrierEvents();
    /// Tweens the tool's local pose to `pose`'s after `delay` seconds, into pose_[slot] and the
    /// one after it.
    void PoseTo(const Transform& pose, float delay, size_t slot);
    void KillPose();
    glm::vec3 Scale{1.0f};  // the tool's base scale, taken at the first frame
    // The pose change under way: the raise (turn, move) and the fall back to the held pose.
    std::array<TweenHandle, 4> pose_;
    bool listening_ = false;
    int strikes_ = 0;
    bool warnedNoEvents_ = false, warnedNoImpact_ = false;
};

}  // namespace em
