#pragma once
// References found when they are used, by component type: content inside a template reaching
// a scene-level component (the end of the track calling EndingManager.EndingTrigger), a clone
// reaching what it was put under, scene content reaching into the level loaded now.
//
//   {"find": "EndingManager"}                       the first live, active EndingManager
//   {"find": "Animator", "tag": "Player"}            ... on an object tagged "Player"
//   {"find": "Flash", "name": "Hud"}                 ... on an object named "Hud"
//
// The search runs over the active scene (top-level objects in order, depth first, inactive
// objects and anything queued for destroy passed by) the first time the reference is used, and
// again whenever the target found before has died or is being destroyed. The type (and, in a
// callback list, the operation) is checked when the content loads.
//
// A field of type SceneRef<T> takes {"find": ...} as well as the fixed {"ref": "path"} form,
// which is resolved at load and never searched again. Callback-list targets and object
// arguments take {"find": ...} too (see docs/content-format.md).

#include <string>
#include <utility>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

/// What a found reference looks for.
struct SceneLookup {
    /// The component type test; a lookup without one finds nothing.
    bool (*matches)(const Object& object) = nullptr;
    std::string typeName;    // for log lines
    std::string objectName;  // empty: any object
    std::string tag;         // empty: any tag

    bool Valid() const { return matches != nullptr; }
    /// The first match in the active scene, or nullptr.
    Component* Find() const;
    /// "EndingManager", "Animator tagged 'Player'", "Flash on 'Hud'": for log lines.
    std::string Describe() const;
};

namespace detail {
template <class T>
bool IsInstanceOf(const Object& object) {
    return dynamic_cast<const T*>(&object) != nullptr;
}
}  // namespace detail

/// A component reference resolved when it is used (a lookup) or fixed at load (a path).
template <class T>
class SceneRef {
  public:
    SceneRef() = default;
    /// A fixed target: never searched for.
    SceneRef(T* fixed) : fixed_(fixed) {}  // NOLINT: converts like a Ref does
    /// A lookup; `lookup.matches` should accept only T (or types derived from it).
    explicit SceneRef(SceneLookup lookup) : lookup_(std::move(lookup)) {}
    /// A lookup of T from code: SceneRef<Player>::Find(), SceneRef<Animator>::Find("", "Player").
    static SceneRef Find(std::string objectName = {}, std::string tag = {}) {
        return SceneRef(SceneLookup{&detail::IsInstanceOf<T>, "component", std::move(objectName),
                                    std::move(tag)});
    }

    /// The target, searching when there is none yet or the one found before is dying.
    T* Get() const {
        if (!lookup_.Valid()) return fixed_.Get();
        if (T* t = cached_.Get(); t && !t->IsDestroying()) return t;
        T* found = dynamic_cast<T*>(lookup_.Find());
        cached_ = found;
        return found;
    }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

    bool IsLookup() const { return lookup_.Valid(); }
    const SceneLookup& Lookup() const { return lookup_; }
    /// The same reference without what it found: a copy searches again for itself.
    SceneRef Fresh() const {
        SceneRef copy;
        copy.lookup_ = lookup_;
        copy.fixed_ = fixed_;
        return copy;
    }

  private:
    SceneLookup lookup_;
    Ref<T> fixed_;
    mutable Ref<T> cached_;
};

}  // namespace em
