/*
 * Filters physics contacts by the other object's tags and passes those that match to callback
 * lists wired in content. The three components share one tag test and differ in the contact they
 * react to; each hands its callbacks a pointer to the other collider. The test runs at each
 * contact, so tags changed at run time apply from the next one.
 */
#include "utils/contact_listeners.h"

#include <algorithm>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace em {

bool PassesTags(const std::vector<std::string>& tags, const GameObject& other) {
    if (tags.empty()) return true;
    return std::any_of(tags.begin(), tags.end(),
                       [&](const std::string& tag) { return other.CompareTag(tag); });
}

void TriggerEnterListener::Reflect(TypeBuilder<TriggerEnterListener>& t) {
    t.Field("onEnter", &TriggerEnterListener::onEnter).Field("tags", &TriggerEnterListener::tags);
}

void TriggerEnterListener::OnTriggerEnter(Collider& other) {
    if (PassesTags(tags, other.GetGameObject())) onEnter.Invoke(&other);
}

void TriggerExitListener::Reflect(TypeBuilder<TriggerExitListener>& t) {
    t.Field("onExit", &TriggerExitListener::onExit).Field("tags", &TriggerExitListener::tags);
}

void TriggerExitListener::OnTriggerExit(Collider& other) {
    if (PassesTags(tags, other.GetGameObject())) onExit.Invoke(&other);
}

void CollisionEnterListener::Reflect(TypeBuilder<CollisionEnterListener>& t) {
    t.Field("onEnter", &CollisionEnterListener::onEnter)
        .Field("tags", &CollisionEnterListener::tags);
}

void CollisionEnterListener::OnCollisionEnter(const Collision& collision) {
    // The record's own object is preferred and the collider's object is the fallback; with
    // neither, nothing is invoked. A record with an object but no collider still passes, and its
    // callbacks then receive nullptr.
    const GameObject* other =
        collision.gameObject
            ? collision.gameObject
            : (collision.collider ? &collision.collider->GetGameObject() : nullptr);
    if (other && PassesTags(tags, *other)) onEnter.Invoke(collision.collider);
}

}  // namespace em
