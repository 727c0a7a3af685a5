#pragma once
// CanvasGroup: settings for a whole subtree of UI. Alpha multiplies down the tree (a group
// inside a half-faded group at 0.5 draws at a quarter), and the switches combine the same way:
// an element is interactable only if every group above it is, and receives touches only if no
// group above it blocks raycasts off. A group with ignoreParentGroups starts afresh: the groups
// above it no longer count for its subtree. A disabled group component has no effect.

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class GameObject;

/// What the groups above an element add up to.
struct GroupState {
    /// Product of the group alphas, 0..1.
    float alpha = 1.0f;
    /// Buttons and other controls react.
    bool interactable = true;
    /// The subtree's graphics can be hit by the pointer.
    bool blocksRaycasts = true;
};

class CanvasGroup : public Component {
  public:
    static void Reflect(TypeBuilder<CanvasGroup>& t);
    /// Opacity of the subtree, 0..1 (values outside are clamped when used).
    float alpha = 1.0f;
    /// Controls in the subtree react (buttons click).
    bool interactable = true;
    /// Graphics in the subtree can be hit by the pointer.
    bool blocksRaycasts = true;
    /// The subtree ignores the groups above this one.
    bool ignoreParentGroups = false;

    /// Setters for callback lists ("SetAlpha", "SetInteractable", "SetBlocksRaycasts").
    void SetAlpha(float a) { alpha = a; }
    /// See SetAlpha.
    void SetInteractable(bool on) { interactable = on; }
    /// See SetAlpha.
    void SetBlocksRaycasts(bool on) { blocksRaycasts = on; }

    /// Combines this group into the state inherited from above.
    GroupState Apply(const GroupState& inherited) const;
    /// The combined state of every running group on `object` and above it.
    static GroupState StateOf(const GameObject& object);
};

}  // namespace em
