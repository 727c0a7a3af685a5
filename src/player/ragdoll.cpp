/*
 * Switches a character's limbs between animation and physics by flipping three things together:
 * the animator, each body's kinematic flag and each collider. No on/off flag is stored; the state
 * is read back from the first limb's collider. The ignored layer pairs are separate from that
 * switch and hold from wake to destruction, whether the ragdoll is on or off.
 */
#include "player/ragdoll.h"

#include <fmt/format.h>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/physics/physics_system.h"

namespace em::Utils {

void Ragdoll::RagdollPart::Reflect(TypeBuilder<RagdollPart>& t) {
    t.Field("body", &RagdollPart::body).Field("collider", &RagdollPart::collider);
}

void Ragdoll::Reflect(TypeBuilder<Ragdoll>& t) {
    t.Field("animator", &Ragdoll::animator)
        .Field("layer", &Ragdoll::layer)
        .Field("ignoreLayers", &Ragdoll::ignoreLayers)
        .Field("parts", &Ragdoll::parts)
        .Operation("Enable", &Ragdoll::Enable)
        .Operation("Disable", &Ragdoll::Disable)
        .Operation("FindBodies", &Ragdoll::FindBodies);
}

void Ragdoll::OnWake() {
    if (ignoreLayers.empty()) return;
    if (layer < 0 || layer >= kLayerCount) {
        Log::Error(fmt::format("Ragdoll: layer {} is outside 0..{}; ignoreLayers not applied",
                               layer, kLayerCount - 1),
                   this);
        return;
    }
    for (int other : ignoreLayers) {
        if (other < 0 || other >= kLayerCount) {
            Log::Error(fmt::format("Ragdoll: ignoreLayers holds {}, outside 0..{}; skipped", other,
                                   kLayerCount - 1),
                       this);
            continue;
        }
        // Pairs applied here are noted in ignored_, and OnDestroy undoes them with `layer` as it
        // is then, so `layer` must not change after wake.
        Physics::IgnoreLayerCollision(layer, other, true);
        ignored_.push_back(other);
    }
}

void Ragdoll::OnDestroy() {
    // The matrix belongs to the world, which outlives the scene.
    for (int other : ignored_)
        Physics::IgnoreLayerCollision(layer, other, false);
    ignored_.clear();
}

bool Ragdoll::IsEnabled() const {
    if (parts.empty()) return false;
    const Collider* c = parts.front().collider.Get();
    return c && c->Enabled();
}

void Ragdoll::SetIsEnabled(bool v) {
    if (Animator* a = animator.Get()) a->Component::SetEnabled(!v);
    // Body and collider are checked separately, so a limb lacking one still has the other
    // switched.
    for (const RagdollPart& p : parts) {
        if (Rigidbody* b = p.body.Get()) b->SetKinematic(!v);
        if (Collider* c = p.collider.Get()) c->Component::SetEnabled(v);
    }
}

// A missing body stays in the list as null, so index i still matches parts[i]; callers must check
// each entry.
std::vector<Rigidbody*> Ragdoll::Bodies() const {
    std::vector<Rigidbody*> out;
    for (const RagdollPart& p : parts)
        out.push_back(p.body.Get());
    return out;
}

Rigidbody* Ragdoll::Root() const {
    return parts.empty() ? nullptr : parts.front().body.Get();
}

void Ragdoll::FindBodies() {
    std::vector<Rigidbody*> bodies;
    GetGameObject().GetComponentsInChildren<Rigidbody>(bodies, true);
    std::vector<RagdollPart> found;
    for (Rigidbody* b : bodies) {
        Collider* c = b->GetGameObject().GetComponent<Collider>();
        if (!c) continue;
        b->GetGameObject().SetLayer(layer);
        found.push_back({b, c});
    }
    // Replaces the whole list, hand-set limbs included, and empties it when nothing qualifies. The
    // first limb found becomes the one Root and IsEnabled read.
    parts = std::move(found);
}

}  // namespace em::Utils
