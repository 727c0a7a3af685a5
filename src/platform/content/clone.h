#pragma once
// Cloning object trees without waking them; shared by Instantiate, template nesting and scene
// loading. Internal to the content folder: game code calls Instantiate.

#include <vector>

#include "platform/content/codec.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace em::detail {

/// The clones of a set of trees, held inactive until ActivateClones.
struct CloneResult {
    std::vector<GameObject*> roots;  // one per original, in the same order
    std::vector<bool> rootActive;    // each original root's own active flag
    CloneContext map;                // original → clone, for every object, transform, component
};

/// Clones `originals` (and everything below them) into `scene`, under `parent` when given
/// (local placement kept), as one set: a reference between any two of the trees lands on the
/// clones. Field values are copied through their codecs. Nothing wakes: every root is held
/// inactive. Components of unregistered types are left out and logged.
CloneResult CloneTrees(const std::vector<const GameObject*>& originals, Scene& scene,
                       Transform* parent);

/// Gives the roots their own active flags back; active clones wake and enable in tree order.
void ActivateClones(const CloneResult& clones);

}  // namespace em::detail
