/*
 * Works out the alpha and the two switches that canvas groups impose on a piece of UI. Apply goes
 * one step down the tree from a state already combined above, while StateOf starts at an object
 * and walks up through its parents. Neither stores its result, so a changed field counts from the
 * next call.
 */
#include "platform/ui/canvas_group.h"

#include "platform/content/reflection.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace em {

// Does not look at IsRunning, so a caller has to leave out stopped groups itself. Inherited alpha
// 0.5 and own alpha 0.5 give 0.25, or 0.5 with ignoreParentGroups.
GroupState CanvasGroup::Apply(const GroupState& inherited) const {
    const GroupState base = ignoreParentGroups ? GroupState{} : inherited;
    GroupState out;
    out.alpha = base.alpha * std::clamp(alpha, 0.0f, 1.0f);
    out.interactable = base.interactable && interactable;
    out.blocksRaycasts = base.blocksRaycasts && blocksRaycasts;
    return out;
}

GroupState CanvasGroup::StateOf(const GameObject& object) {
    // Walking up, every factor multiplies or ands, so the order does not matter; a group that
    // ignores its parents ends the walk after its own object.
    GroupState state;
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent()) {
        bool stop = false;
        for (const auto& c : t->GetGameObject().Components()) {
            const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
            // A stopped group is skipped whole, so its ignoreParentGroups does not end the walk
            // either.
            if (!group || !group->IsRunning()) continue;
            state.alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            state.interactable = state.interactable && group->interactable;
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
            stop = stop || group->ignoreParentGroups;
        }
        if (stop) break;
    }
    return state;
}

void CanvasGroup::Reflect(TypeBuilder<CanvasGroup>& t) {
    t.Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups)
        .Operation("SetAlpha", &CanvasGroup::SetAlpha)
        .Operation("SetInteractable", &CanvasGroup::SetInteractable)
        .Operation("SetBlocksRaycasts", &CanvasGroup::SetBlocksRaycasts);
}

}  // namespace em
