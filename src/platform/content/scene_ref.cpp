/*
 * Finds the first component in the active scene that meets a lookup's conditions, searching depth
 * first from each root in order, and can put those conditions into words.
 */
#include "platform/content/scene_ref.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace em {

namespace {

Component* FindIn(GameObject& o, const SceneLookup& lookup) {
    // An inactive or dying object hides its whole subtree.
    if (o.IsDestroying() || !o.ActiveInHierarchy()) return nullptr;
    // An empty name or tag accepts any object; children are searched even when their parent
    // doesn't fit.
    const bool objectFits = (lookup.objectName.empty() || o.Name() == lookup.objectName) &&
                            (lookup.tag.empty() || o.CompareTag(lookup.tag));
    if (objectFits) {
        for (const auto& c : o.Components())
            if (lookup.matches(*c) && !c->IsDestroying()) return c.get();
    }
    for (Transform* child : o.GetTransform().Children())
        if (Component* c = FindIn(child->GetGameObject(), lookup)) return c;
    return nullptr;
}

}  // namespace

Component* SceneLookup::Find() const {
    if (!matches) return nullptr;
    for (GameObject* root : ActiveScene().Roots())
        if (Component* c = FindIn(*root, *this)) return c;
    return nullptr;
}

std::string SceneLookup::Describe() const {
    std::string s = typeName;
    if (!objectName.empty()) s += " on '" + objectName + "'";
    // Gives "Gate on 'Left', tagged 'Door'", or "Gate tagged 'Door'" without an object name.
    if (!tag.empty()) s += (objectName.empty() ? " tagged '" : ", tagged '") + tag + "'";
    return s;
}

}  // namespace em
