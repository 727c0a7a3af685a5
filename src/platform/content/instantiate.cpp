/*
 * Copies object trees in two passes and wakes the copies last. CloneTrees creates each root
 * inactive, lets CloneNode build the objects and components below it while recording
 * original-to-copy pairs in the result's map, then copies the reflected fields through that map.
 * The roots stay inactive until ActivateClones runs, which gives the caller a moment to place
 * them. The Instantiate overloads all go through CloneOne, which performs these steps in that
 * order for a single original.
 */
#include "platform/content/instantiate.h"

#include <string>

#include "platform/content/clone.h"
#include "platform/content/reflection.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Cloning
// ---------------------------------------------------------------------------------------------

namespace {

// One component waiting for the field pass; the type is kept so that it need not be looked up
// again.
struct ComponentPair {
    const Component* original;
    Component* clone;
    const TypeInfo* type;
};

// State shared by the whole recursion. One instance serves all originals of a CloneTrees call, so
// references between two of those trees are remapped as well.
struct CloneWork {
    Scene& scene;
    detail::CloneResult& result;
    std::vector<ComponentPair> components;
    std::vector<std::string> leftOut;  // unregistered component types met on the way
};

// Objects and components first, fields afterwards: a field may reference any part of the trees,
// so every counterpart must exist before the first field is copied.
void CloneNode(const GameObject& original, GameObject& clone, CloneWork& work) {
    clone.SetTag(original.Tag());
    clone.SetLayer(original.Layer());
    const Transform& from = original.GetTransform();
    Transform& to = clone.GetTransform();
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    work.result.map.Map(original, clone);
    // The transform is mapped separately from its object because a field may refer to either one.
    work.result.map.Map(from, to);

    for (const auto& c : original.Components()) {
        const Component& component = *c;
        const TypeInfo* type = TypeOf(component);
        // Without a factory no counterpart can be made. The component gets no map entry, and the
        // rest of its object is still copied.
        if (!type || !type->create) {
            work.leftOut.push_back(detail::TypeNameOf(typeid(component)));
            continue;
        }
        // The factory makes the registered type, so the Object it returns is that Component.
        std::unique_ptr<Component> made(static_cast<Component*>(type->create().release()));
        // Set before attaching, so a component disabled on the original is already disabled when
        // it joins the clone.
        made->SetEnabled(c->Enabled());
        Component* copy = clone.Attach(std::move(made), false);
        work.result.map.Map(*c, *copy);
        work.components.push_back({c.get(), copy, type});
    }
    for (const Transform* child : from.Children()) {
        const GameObject& childObject = child->GetGameObject();
        // Created under the clone's transform in the order the children are visited, so siblings
        // keep their order.
        GameObject* copy = work.scene.CreateObject(std::string(childObject.Name()), &to);
        copy->SetActive(childObject.ActiveSelf());  // the root is inactive: nothing wakes yet
        CloneNode(childObject, *copy, work);
    }
}

}  // namespace

detail::CloneResult detail::CloneTrees(const std::vector<const GameObject*>& originals,
                                       Scene& scene, Transform* parent) {
    CloneResult result;
    CloneWork work{scene, result, {}, {}};
    for (const GameObject* original : originals) {
        GameObject* root = scene.CreateObject(std::string(original->Name()), parent);
        // Held inactive while it is built, so that no hook runs on a half-copied tree.
        root->SetActive(false);
        result.roots.push_back(root);
        // Remembers the original's own flag, since the root was just forced inactive; the entry
        // shares its index with the one in roots.
        result.rootActive.push_back(original->ActiveSelf());
        CloneNode(*original, *root, work);
    }
    // Runs after the loop over all originals, so a field in the first tree can already be pointed
    // at a copy in the last.
    for (const ComponentPair& pair : work.components) {
        // The const_cast is there because fromObject takes a mutable object; the original serves
        // only as the source of the copy. Both pointers come from the same type's conversion, so
        // each field's copy function finds the same layout on both sides.
        void* from = pair.type->fromObject(const_cast<Component&>(*pair.original));
        void* to = pair.type->fromObject(*pair.clone);
        for (const FieldInfo& field : pair.type->fields)
            field.copy(from, to, result.map);
    }
    if (!work.leftOut.empty()) {
        std::string names;
        // Joins the names as "A, B"; a type met on two components is listed twice.
        for (const std::string& n : work.leftOut)
            names += (names.empty() ? "" : ", ") + n;
        Log::Error(
            "Instantiate '" + std::string(originals.empty() ? "" : originals.front()->Name()) +
            "': components of unregistered types cannot be copied and were left out: " + names);
    }
    return result;
}

// A root whose original was inactive is set inactive again, so its copy does not wake here.
void detail::ActivateClones(const CloneResult& clones) {
    for (size_t i = 0; i < clones.roots.size(); ++i)
        clones.roots[i]->SetActive(clones.rootActive[i]);
}

// ---------------------------------------------------------------------------------------------
// Instantiate
// ---------------------------------------------------------------------------------------------

namespace {

// Position and rotation go together: callers pass both or neither, because rotation is
// dereferenced whenever position is set.
detail::CloneResult CloneOne(const GameObject& original, const glm::vec3* position,
                             const glm::quat* rotation, Transform* parent) {
    Scene& scene = parent ? parent->GetGameObject().GetScene() : ActiveScene();
    detail::CloneResult clones = detail::CloneTrees({&original}, scene, parent);
    // Placed before activation, so OnWake already sees the final world position; without a
    // position the copied local placement stands.
    if (position) clones.roots.front()->GetTransform().SetPositionAndRotation(*position, *rotation);
    detail::ActivateClones(clones);
    return clones;
}

const GameObject* PrototypeOf(const TemplateRef& source) {
    const GameObject* prototype = source.Prototype();
    if (!prototype) Log::Error("Instantiate: the template link '" + source.Path() + "' is empty");
    return prototype;
}

}  // namespace

// CloneOne clones exactly one original, so the list of roots has one entry and front() is valid.
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CloneOne(original, nullptr, nullptr, parent).roots.front();
}

GameObject* Instantiate(const GameObject& original, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    return CloneOne(original, &position, &rotation, parent).roots.front();
}

GameObject* Instantiate(const TemplateRef& source, Transform* parent) {
    const GameObject* prototype = PrototypeOf(source);
    return prototype ? Instantiate(*prototype, parent) : nullptr;
}

GameObject* Instantiate(const TemplateRef& source, const glm::vec3& position,
                        const glm::quat& rotation, Transform* parent) {
    const GameObject* prototype = PrototypeOf(source);
    return prototype ? Instantiate(*prototype, position, rotation, parent) : nullptr;
}

Component* detail::InstantiateComponent(const Component& component, const glm::vec3* position,
                                        const glm::quat* rotation, Transform* parent) {
    detail::CloneResult clones = CloneOne(component.GetGameObject(), position, rotation, parent);
    // Looks up the copy of this very component, which also works when the object carries several
    // of the same type.
    Object* copy = clones.map.Remap(static_cast<const Object*>(&component));
    // Mapped to itself: not copied, its type is unregistered.
    return copy != &component ? static_cast<Component*>(copy) : nullptr;
}

}  // namespace em
