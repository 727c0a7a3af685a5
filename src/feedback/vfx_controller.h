#pragma once
// VFXController: plays short particle effects at world points when gameplay asks (a tool strike,
// a block cracking, an obstacle hit). Each kind's template is cloned the first time it is asked
// for; afterwards stopped instances are recycled from a list of returned ones, so a burst of
// hits never keeps creating objects. An instance plays for its lifetime (optionally riding along
// with a moving object) and then goes back to the list. Instances are never destroyed: the
// number of a kind grows to the most in use at once and stays.
//
//   if (VFXController* vfx = VFXController::Instance())
//       vfx->SpawnFX(VFXController::FXs::HitBlock, point);
//
//   {"type": "VFXController", "_fxs": [
//       {"prefab": {"template": "templates/fx/hit_block.json"}, "type": "HitBlock", "playTime":
//       0.4},
//       {"prefab": {"template": "templates/fx/explosion.json"}, "type": "Explosion", "playTime":
//       1}]}

#include <cstdint>
#include <glm/vec3.hpp>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class ParticleSystem;
class Transform;

class VFXController : public Component {
  public:
    /// The effect kinds gameplay asks for.
    enum class FXs : int { HitBlock = 0, Explosion = 1, PickHit = 2, Money = 3 };

    /// One effect: a template record in `_fxs`, or an instance handed out or waiting in the
    /// pool. An instance is in exactly one place: handed out, or in the pool.
    struct FX {
        static void Reflect(TypeBuilder<FX>& t);
        /// The template to clone (template records; content).
        TemplateRef prefab;
        FXs type = FXs::HitBlock;
        /// Seconds of game time an instance plays before it goes back to the pool.
        float playTime = 0.4f;
        /// Instances made (stopped, in the pool) when the controller wakes, so that a level's
        /// bursts reuse them instead of cloning the template mid-play (template records).
        int preload = 0;
        /// The live instance's effect (handed-out and pooled records; run time only).
        Ref<ParticleSystem> instance;
        /// Which hand-out of the instance this record is; a record kept from an earlier
        /// hand-out no longer matches once the instance was returned and taken again.
        uint32_t lease = 0;
    };

    static void Reflect(TypeBuilder<VFXController>& t);

    /// The active spawner: the one that woke last and is still alive (not being destroyed);
    /// nullptr when there is none.
    static VFXController* Instance();

    /// The effect templates, editor-set. With a kind listed twice, the first record counts.
    std::vector<FX> _fxs;

    // Requests ----------------------------------------------------------------------------
    /// Plays an effect of `type` at `pos` for `customTime` seconds (0: the record's playTime),
    /// following `follow` at its present offset while it lives. The instance's object, or
    /// nullptr (logged) when the kind has no template.
    GameObject* SpawnFX(FXs type, const glm::vec3& pos, Transform* follow = nullptr,
                        float customTime = 0.0f);
    /// As above with the instance's forward axis turned to `normal`.
    GameObject* SpawnFX(FXs type, const glm::vec3& pos, const glm::vec3& normal,
                        Transform* follow = nullptr, float customTime = 0.0f);
    /// As SpawnFX without following; the instance's transform, or nullptr.
    Transform* SpawnFx(FXs type, const glm::vec3& pos, float customTime = 0.0f);
    /// Plays an effect of `type` at `pos` until the caller hands the record back with
    /// ReturnToPool. None (logged) when the kind has no template.
    std::optional<FX> PlayUntillAction(FXs type, const glm::vec3& pos);
    /// Stops the record's instance (particles already out live on) and puts it in the pool.
    /// Returning an instance that is already in the pool, or a record of an earlier hand-out,
    /// is refused with a warning; a timed return still pending for it is cancelled.
    void ReturnToPool(const FX& fx);

    // State -------------------------------------------------------------------------------
    /// Stopped instances free for reuse, the earliest returned first.
    const std::vector<FX>& Pool() const { return _pool; }
    /// Instances made so far, of every kind.
    int InstanceCount() const { return static_cast<int>(instances_.size()); }
    /// Instances handed out with a timed return still to come.
    int PendingReturnCount() const { return static_cast<int>(pending_.size()); }

    /// Reserves room for `count` instances so that a level's bursts never grow the lists.
    void Reserve(size_t count);

    void OnWake() override;
    void OnFrame() override;
    void OnDisable() override;

  private:
    struct Live {
        Ref<ParticleSystem> system;
        uint32_t lease = 0;
        bool pooled = false;
        TemplateRef prefab;
        FXs type = FXs::HitBlock;
        float playTime = 0.4f;
        /// The record of its current hand-out.
        FX Record() const { return FX{prefab, type, playTime, 0, system, lease}; }
    };
    struct PendingReturn {
        size_t instance;  // index into instances_
        uint32_t lease;   // the hand-out it ends
        double dueTime;   // scaled game time
        int64_t frame;    // started in this frame; never returns in it
    };

    /// Steps 1 to 3 of every request: a pooled record of the kind, else a fresh clone.
    std::optional<FX> Take(FXs type, const glm::vec3& pos, const glm::vec3* normal);
    Live* FindInstance(const ParticleSystem* system, size_t* index = nullptr);
    /// Steps 4 to 6: the lifetime, the follow and the timed return of a handed-out record.
    void Launch(const FX& fx, Transform* follow, float customTime);
    Sequence Follow(Ref<Transform> ps, Ref<Transform> follow, float playTime, size_t instance,
                    uint32_t lease);

    std::vector<FX> _pool;
    std::vector<Live> instances_;
    std::vector<PendingReturn> pending_;  // in the order the returns were started

    static inline Ref<VFXController> instance_;
};

/// "HitBlock", "Explosion", "PickHit", "Money" (the number for a value outside the enum).
std::string ToString(VFXController::FXs type);

}  // namespace em
