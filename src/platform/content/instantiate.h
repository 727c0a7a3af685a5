#pragma once
// Instantiate: copies of templates and of live objects.
//
// The whole tree is copied (names, tags, layers, active flags, local placement, components and
// their reflected field values), and every reference that pointed inside the original tree is
// pointed at the copy's counterpart; references to anything outside stay as they were. The copy
// is built completely before anything in it wakes, then it wakes and enables in tree order, so
// every OnWake already sees its fields and references. Names are kept as they are.
//
// The copy goes under `parent` (in the parent's scene) or to the top of the active scene.
// Components of unregistered types cannot be copied: they are left out and logged.

#include <concepts>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/content/template_ref.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace em {

/// A copy of `original` keeping its local placement, under `parent` or at the top.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
/// A copy placed at a world `position` and `rotation`.
GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);
/// A copy of the template's prototype; nullptr (logged) when the link is empty.
GameObject* Instantiate(const TemplateRef& source, Transform* parent = nullptr);
GameObject* Instantiate(const TemplateRef& source, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent = nullptr);

namespace detail {
/// The clone of `component` after copying its whole object tree.
Component* InstantiateComponent(const Component& component, const glm::vec3* position,
                                const glm::quat* rotation, Transform* parent);
}  // namespace detail

/// Copies the tree of `componentOnOriginal`'s object; returns the same component of the copy.
template <class T>
requires std::derived_from<T, Component> T* Instantiate(const T& componentOnOriginal,
                                                        Transform* parent = nullptr) {
    return static_cast<T*>(
        detail::InstantiateComponent(componentOnOriginal, nullptr, nullptr, parent));
}
template <class T>
requires std::derived_from<T, Component> T* Instantiate(const T& componentOnOriginal,
                                                        const glm::vec3& position,
                                                        const glm::quat& rotation,
                                                        Transform* parent = nullptr) {
    return static_cast<T*>(
        detail::InstantiateComponent(componentOnOriginal, &position, &rotation, parent));
}

}  // namespace em
