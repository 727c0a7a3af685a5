#pragma once
// Contact listeners filtered by tag: designers wire what happens when something enters or leaves
// a trigger volume, or starts touching a solid collider, without new code. With no tags every
// contact counts; otherwise the other object must bear one of them (the callbacks run once).
//
//   {"type": "TriggerEnterListener", "tags": ["Player"],
//    "onEnter": [{"target": {"ref": "/Hud/Flash"}, "call": "Play"}]}

#include <string>
#include <vector>

#include "platform/content/callback_list.h"
#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;
class Collider;
class GameObject;

/// A callback list taking the other collider.
using ColliderEvent = CallbackList<Collider*>;
/// The callback list of a collision. Callback lists carry objects, not records, so it passes
/// the collision record's other collider (its object is that collider's).
using CollisionEvent = CallbackList<Collider*>;

/// Whether `other` passes a tag filter: an empty list passes everything, else the first tag
/// the object bears.
bool PassesTags(const std::vector<std::string>& tags, const GameObject& other);

class TriggerEnterListener : public Component {
  public:
    static void Reflect(TypeBuilder<TriggerEnterListener>& t);
    ColliderEvent onEnter;
    std::vector<std::string> tags;
    void OnTriggerEnter(Collider& other) override;
};

class TriggerExitListener : public Component {
  public:
    static void Reflect(TypeBuilder<TriggerExitListener>& t);
    ColliderEvent onExit;
    std::vector<std::string> tags;
    void OnTriggerExit(Collider& other) override;
};

/// Invokes `onEnter` when a solid collision with an object bearing one of `tags` begins.
class CollisionEnterListener : public Component {
  public:
    static void Reflect(TypeBuilder<CollisionEnterListener>& t);
    CollisionEvent onEnter;
    std::vector<std::string> tags;
    void OnCollisionEnter(const Collision& collision) override;
};

}  // namespace em
