/*
 * Every request goes through Take, which reuses a stopped instance or clones a template and gives
 * the hand-out a new lease number. Launch then queues the timed return and, when there is an
 * object to ride along with, starts Follow; OnFrame works off the queue. Queue entries and running
 * follows point at an entry of instances_ by index. That list only grows, so an index stays good,
 * while a Live pointer is good only until the next push_back. The lease and the pooled flag
 * together tell a late return from a current one.
 */
#include "feedback/vfx_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/particles/particle_system.h"

namespace em {

namespace {

/// Turns `t` so that its forward axis (+Z) points along `direction`; a zero direction leaves it.
void SetForward(Transform& t, const glm::vec3& direction) {
    const float length = glm::length(direction);
    // Written as a negated test so that a NaN length is turned away as well.
    if (!(length > 1e-6f)) return;
    const glm::vec3 d = direction / length;
    // Straight up or down has no yaw of its own: take world forward as the up hint there.
    const glm::vec3 up = std::abs(d.y) > 0.999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    // The look rotation needs a unit direction and an up that is not parallel to it. For (0, 5, 0)
    // the length is 5, d is (0, 1, 0) and up becomes (0, 0, 1); with the usual up the cross
    // product would vanish and leave no right axis.
    t.SetRotation(glm::quatLookAtLH(d, up));
}

}  // namespace

std::string ToString(VFXController::FXs type) {
    switch (type) {
        case VFXController::FXs::HitBlock:
            return "HitBlock";
        case VFXController::FXs::Explosion:
            return "Explosion";
        case VFXController::FXs::PickHit:
            return "PickHit";
        case VFXController::FXs::Money:
            return "Money";
    }
    return std::to_string(static_cast<int>(type));
}

// The instance and lease are left out because they only mean something at run time. OnWake does
// not rely on the bounds given for preload: a negative count simply makes nothing.
void VFXController::FX::Reflect(TypeBuilder<FX>& t) {
    t.Field("prefab", &FX::prefab)
        .Field("type", &FX::type)
        .Field("playTime", &FX::playTime)
        .Field("preload", &FX::preload, {0, 256});
}

void VFXController::Reflect(TypeBuilder<VFXController>& t) {
    t.Field("_fxs", &VFXController::_fxs);
}

VFXController* VFXController::Instance() {
    VFXController* v = instance_.Get();
    if (v && v->GetGameObject().IsDestroying()) return nullptr;
    return v;
}

void VFXController::OnWake() {
    instance_ = this;
    size_t total = 0;
    for (const FX& templ : _fxs)
        total += static_cast<size_t>(std::max(templ.preload, 0));
    if (total == 0) return;
    // Room is made before the first clone, with 8 places to spare for later ones. Records of
    // HitBlock 6, HitBlock 4 and Explosion 2 reserve 20 places, though only 8 instances are made
    // because the second HitBlock record is skipped.
    Reserve(total + 8);
    for (size_t k = 0; k < _fxs.size(); ++k) {
        const FX& templ = _fxs[k];
        bool first = true;  // a kind listed twice counts its first record only
        for (size_t j = 0; j < k; ++j)
            first = first && _fxs[j].type != templ.type;
        if (!first || !templ.prefab) continue;
        for (int i = 0; i < templ.preload; ++i) {
            GameObject* clone = Instantiate(templ.prefab, glm::vec3(0.0f), glm::quat(1, 0, 0, 0));
            ParticleSystem* ps =
                clone ? clone->GetComponentInChildren<ParticleSystem>(true) : nullptr;
            if (!ps) {
                if (clone) Destroy(clone);
                break;  // Take names the fault when the kind is asked for
            }
            ps->Stop(true);
            // Lease 0 means never handed out; the first Take raises it to 1, the number a fresh
            // clone starts with.
            instances_.push_back({ps, 0, true, templ.prefab, templ.type, templ.playTime});
            _pool.push_back(instances_.back().Record());
        }
    }
}

void VFXController::Reserve(size_t count) {
    _pool.reserve(count);
    instances_.reserve(count);
    pending_.reserve(count);
}

// Linear search by the resolved pointer. Entries of destroyed instances stay in the list and
// resolve to null, so a null `system` could match one of them.
VFXController::Live* VFXController::FindInstance(const ParticleSystem* system, size_t* index) {
    for (size_t i = 0; i < instances_.size(); ++i) {
        if (instances_[i].system.Get() == system) {
            if (index) *index = i;
            return &instances_[i];
        }
    }
    return nullptr;
}

std::optional<VFXController::FX> VFXController::Take(FXs type, const glm::vec3& pos,
                                                     const glm::vec3* normal) {
    // 1. The earliest returned stopped instance of the kind.
    for (auto it = _pool.begin(); it != _pool.end(); ++it) {
        if (it->type != type) continue;
        ParticleSystem* ps = it->instance.Get();
        if (!ps) continue;  // destroyed by someone else meanwhile: skipped, dropped below
        // Copied before the erase, which destroys the record that `it` refers to.
        FX fx = *it;
        _pool.erase(it);
        // Found without a null check: pool records are made from entries of instances_, and those
        // are never removed.
        Live* inst = FindInstance(ps);
        inst->pooled = false;
        // The new number makes records, queue entries and follows of the previous hand-out stale
        // at once.
        fx.lease = ++inst->lease;
        Transform& t = ps->GetTransform();
        t.SetPosition(pos);
        if (normal) SetForward(t, *normal);  // turned before it plays
        ps->Play(true);
        return fx;
    }
    // Records whose instance the game destroyed can never play again.
    std::erase_if(_pool, [](const FX& fx) { return !fx.instance; });

    // 2. A fresh clone of the kind's first template.
    for (const FX& templ : _fxs) {
        if (templ.type != type) continue;
        // The first record of the kind decides: with its template unset the request fails, even if
        // a later record of the same kind has one.
        if (!templ.prefab) {
            Log::Error(fmt::format("VFXController: the {} template is not set", ToString(type)),
                       this);
            return std::nullopt;
        }
        GameObject* clone = Instantiate(templ.prefab, pos, glm::quat(1, 0, 0, 0));
        if (!clone) return std::nullopt;
        ParticleSystem* ps = clone->GetComponentInChildren<ParticleSystem>(true);
        if (!ps) {
            Log::Error(fmt::format("VFXController: template '{}' of {} has no ParticleSystem",
                                   templ.prefab.Path(), ToString(type)),
                       this);
            Destroy(clone);
            return std::nullopt;
        }
        ps->Play(true);
        FX fx;
        fx.prefab = templ.prefab;
        fx.type = templ.type;
        fx.playTime = templ.playTime;
        fx.instance = ps;
        fx.lease = 1;
        // Lease 1 and pooled false must agree with the record returned to the caller, or
        // ReturnToPool would refuse it.
        instances_.push_back({ps, 1, false, fx.prefab, fx.type, fx.playTime});
        if (normal) SetForward(ps->GetTransform(), *normal);  // turned once it plays
        return fx;
    }

    // 3. Nothing to play.
    Log::Error("No such FX type " + ToString(type), this);
    return std::nullopt;
}

void VFXController::Launch(const FX& fx, Transform* follow, float customTime) {
    // 0 stands for the record's own playTime, so a caller cannot ask for a lifetime of exactly
    // zero here.
    const float lifetime = customTime != 0.0f ? customTime : fx.playTime;
    size_t index = 0;
    FindInstance(fx.instance.Get(), &index);
    if (follow && !follow->GetGameObject().IsDestroying())
        StartSequence(Follow(&fx.instance->GetTransform(), follow, lifetime, index, fx.lease));
    // The due time is fixed now in scaled game time. Started at 10.0 with a playTime of 0.4, the
    // entry comes due at 10.4.
    pending_.push_back({index, fx.lease, Time::Now() + lifetime, Time::FrameCount()});
}

GameObject* VFXController::SpawnFX(FXs type, const glm::vec3& pos, Transform* follow,
                                   float customTime) {
    std::optional<FX> fx = Take(type, pos, nullptr);
    if (!fx) return nullptr;
    Launch(*fx, follow, customTime);
    return &fx->instance->GetGameObject();
}

GameObject* VFXController::SpawnFX(FXs type, const glm::vec3& pos, const glm::vec3& normal,
                                   Transform* follow, float customTime) {
    std::optional<FX> fx = Take(type, pos, &normal);
    if (!fx) return nullptr;
    Launch(*fx, follow, customTime);
    return &fx->instance->GetGameObject();
}

Transform* VFXController::SpawnFx(FXs type, const glm::vec3& pos, float customTime) {
    std::optional<FX> fx = Take(type, pos, nullptr);
    if (!fx) return nullptr;
    Launch(*fx, nullptr, customTime);
    return &fx->instance->GetTransform();
}

// Without Launch there is no queue entry, so the instance stays out until the caller returns this
// very record; its lease is what proves the claim.
std::optional<VFXController::FX> VFXController::PlayUntillAction(FXs type, const glm::vec3& pos) {
    return Take(type, pos, nullptr);
}

void VFXController::ReturnToPool(const FX& fx) {
    ParticleSystem* ps = fx.instance.Get();
    size_t index = 0;
    Live* inst = ps ? FindInstance(ps, &index) : nullptr;
    if (!inst) {
        Log::Warning(fmt::format("VFXController.ReturnToPool: the {} effect is gone or was not "
                                 "handed out by this spawner; ignored",
                                 ToString(fx.type)),
                     this);
        return;
    }
    // Returning does not change the lease, so a second return of the same record would pass the
    // lease test below. Only this flag catches it.
    if (inst->pooled) {
        Log::Warning(fmt::format("VFXController.ReturnToPool: '{}' is already in the pool; ignored",
                                 ps->GetGameObject().Name()),
                     this);
        return;
    }
    // A record taken with lease 2 no longer counts once the instance was returned and taken again
    // as 3; accepting it would stop an effect that now belongs to someone else.
    if (fx.lease != inst->lease) {
        Log::Warning(fmt::format("VFXController.ReturnToPool: '{}' was returned and handed out "
                                 "again since this record was taken; ignored",
                                 ps->GetGameObject().Name()),
                     this);
        return;
    }
    // A timed return still pending for this hand-out would put it in the pool a second time.
    std::erase_if(pending_, [&](const PendingReturn& p) {
        return p.instance == index && p.lease == fx.lease;
    });
    ps->Stop(true);
    inst->pooled = true;
    _pool.push_back(inst->Record());
}

void VFXController::OnFrame() {
    // The timed returns, in the order they were started: each waits its lifetime of game
    // time, so slow motion stretches it and a time scale of 0 holds it.
    if (pending_.empty()) return;
    const double now = Time::Now();
    const int64_t frame = Time::FrameCount();
    size_t kept = 0;
    for (size_t i = 0; i < pending_.size(); ++i) {
        const PendingReturn p = pending_[i];
        // The frame test keeps even a zero or negative lifetime from ending in the frame it began.
        // Entries that stay are moved down in place: with three entries and the middle one due,
        // the third lands in slot 1 and the list shrinks to 2, order kept.
        if (p.frame == frame || now < p.dueTime) {
            pending_[kept++] = p;
            continue;
        }
        Live& inst = instances_[p.instance];
        ParticleSystem* ps = inst.system.Get();
        // An entry whose instance is destroyed, already back or handed out anew is dropped without
        // a warning, since nothing is left for it to end.
        if (!ps || inst.pooled || inst.lease != p.lease) continue;
        ps->Stop(true);
        inst.pooled = true;
        _pool.push_back(inst.Record());
    }
    pending_.resize(kept);
}

void VFXController::OnDisable() {
    // Timed returns end with the component, like sequences: those instances stay out.
    pending_.clear();
}

Sequence VFXController::Follow(Ref<Transform> ps, Ref<Transform> follow, float playTime,
                               size_t instance, uint32_t lease) {
    float elapsed = 0.0f;
    // Taken once at the start, so the effect keeps its distance from the followed object instead
    // of jumping onto it.
    const glm::vec3 offset = ps->Position() - follow->Position();
    // Ends early once the instance has gone back and been handed out again, so an old follow
    // never drags a reused instance.
    while (playTime > elapsed && ps && follow && instances_[instance].lease == lease) {
        elapsed += Time::DeltaTime();
        ps->SetPosition(follow->Position() + offset);
        co_await NextFrame();
    }
    // If the followed object goes away early, the effect stops here but the instance is not free
    // yet; OnFrame pools it when its time is up. A lease that has moved on means the systems now
    // play for another request and must be left alone.
    if (ps && instances_[instance].lease == lease) {
        std::vector<ParticleSystem*> systems;
        ps->GetGameObject().GetComponentsInChildren<ParticleSystem>(systems, true);
        for (ParticleSystem* s : systems)
            s->Stop(false);
    }
}

}  // namespace em
