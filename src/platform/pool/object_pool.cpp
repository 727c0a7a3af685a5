/*
 * Hands out copies of a prototype and takes them back for reuse. Every copy made gets an entry in
 * members_ that is never removed, while idle_ is a stack of indices to the entries waiting for a
 * Take. Both Take overloads go through TakeAt, which pops waiting copies first and instantiates
 * only when none is usable; Return pushes a copy back after moving it under the inactive holder.
 * Nothing tells the pool when the game destroys a copy, so references are checked when copies are
 * popped or counted.
 */
#include "platform/pool/object_pool.h"

#include <fmt/format.h>

#include "platform/content/instantiate.h"
#include "platform/core/log.h"

namespace em {

ObjectPool::ObjectPool(TemplateRef prototype, Transform* parent, int initialSize)
    : prototype_(std::move(prototype)), parent_(parent) {
    // With a size of 0 this returns at once: no holder is created, and a missing prototype goes
    // unreported until a Take needs it.
    Prewarm(initialSize);
}

ObjectPool::ObjectPool(const GameObject& prototype, Transform* parent, int initialSize)
    : ObjectPool(TemplateRef(&prototype, std::string(prototype.Name())), parent, initialSize) {}

ObjectPool::~ObjectPool() {
    // A scene being torn down ignores the request: the holder goes with it anyway.
    if (GameObject* holder = holder_.Get()) Destroy(holder);
}

// -------------------------------------------------------------------------------------------
// Taking and returning
// -------------------------------------------------------------------------------------------

GameObject* ObjectPool::Take(const glm::vec3& position, Transform* parent) {
    return TakeAt(position, nullptr, parent);
}

GameObject* ObjectPool::Take(const glm::vec3& position, const glm::quat& rotation,
                             Transform* parent) {
    return TakeAt(position, &rotation, parent);
}

GameObject* ObjectPool::TakeAt(const glm::vec3& position, const glm::quat* rotation,
                               Transform* parent) {
    Transform* target = parent ? parent : parent_.Get();
    const GameObject* prototype = prototype_.Prototype();
    // Pops until a live copy turns up. The index of a destroyed copy is dropped for good here,
    // though its entry stays in members_.
    while (!idle_.empty()) {
        Member& member = members_[idle_.back()];
        idle_.pop_back();
        GameObject* object = member.object.Get();
        if (!object || object->IsDestroying()) continue;  // the game destroyed it meanwhile
        member.idle = false;
        // Placed while still inactive, so every OnEnable sees where the copy now is.
        object->SetActive(false);
        Transform& t = object->GetTransform();
        t.SetParent(target, false);
        // Used only when the prototype is gone and no rotation was passed: the rotation the copy
        // has under its new parent.
        glm::quat turn = t.Rotation();
        if (prototype) {
            // The game may have rescaled the copy while it was out, so the prototype's scale is
            // put back.
            t.SetLocalScale(prototype->GetTransform().LocalScale());
            turn = prototype->GetTransform().Rotation();
        }
        t.SetPositionAndRotation(position, rotation ? *rotation : turn);
        object->SetActive(true);
        return object;
    }
    // Tested only once the waiting copies run out, so a pool that lost its prototype still hands
    // out what it has.
    if (!prototype) {
        Log::Warning(
            fmt::format("Object pool of '{}' has no prototype left to copy", prototype_.Path()));
        return nullptr;
    }
    const glm::quat turn = rotation ? *rotation : prototype->GetTransform().Rotation();
    GameObject* object = Instantiate(*prototype, position, turn, target);
    if (!object) return nullptr;
    members_.push_back({object, false});
    ++created_;
    object->SetActive(true);  // copies of an inactive prototype start inactive
    return object;
}

bool ObjectPool::Return(GameObject* object) {
    if (!object) return false;
    Member* member = FindMember(*object);
    if (!member) {
        Log::Warning(fmt::format("Object pool of '{}' was handed an object it did not make",
                                 prototype_.Path()),
                     object);
        return false;
    }
    // Without this check the same index would enter idle_ twice, and two Takes would hand out one
    // object.
    if (member->idle) {
        Log::Warning(
            fmt::format("Object pool of '{}' was handed back an object twice", prototype_.Path()),
            object);
        return false;
    }
    if (object->IsDestroying()) return false;  // nothing left to keep
    object->SetActive(false);
    object->GetTransform().SetParent(&Holder()->GetTransform(), false);
    member->idle = true;
    // The pointer difference is the entry's position. An index stays valid when members_ grows and
    // moves its elements, which a pointer would not.
    idle_.push_back(static_cast<size_t>(member - members_.data()));
    return true;
}

void ObjectPool::Prewarm(int count) {
    const GameObject* prototype = prototype_.Prototype();
    // Only live waiting copies count towards the target: with a count of 20 and 15 alive, five are
    // made.
    if (count <= IdleCount()) return;
    if (!prototype) {
        Log::Warning(
            fmt::format("Object pool of '{}' has no prototype to copy", prototype_.Path()));
        return;
    }
    for (int missing = count - IdleCount(); missing > 0; --missing) {
        // Built under the inactive holder: nothing in the copy wakes until it is taken.
        GameObject* object = Instantiate(*prototype, &Holder()->GetTransform());
        if (!object) return;
        members_.push_back({object, true});
        idle_.push_back(members_.size() - 1);
        ++created_;
    }
}

// -------------------------------------------------------------------------------------------
// Counts and parts
// -------------------------------------------------------------------------------------------

int ObjectPool::IdleCount() const {
    int count = 0;
    for (size_t index : idle_) {
        const GameObject* object = members_[index].object.Get();
        count += object && !object->IsDestroying();
    }
    return count;
}

int ObjectPool::TakenCount() const {
    int count = 0;
    for (const Member& member : members_) {
        const GameObject* object = member.object.Get();
        // Taken copies have no list of their own, so this walks every entry ever made.
        count += !member.idle && object && !object->IsDestroying();
    }
    return count;
}

GameObject* ObjectPool::Holder() {
    // Created on first need, and again if the game destroyed the previous one.
    if (GameObject* holder = holder_.Get(); holder && !holder->IsDestroying()) return holder;
    const GameObject* prototype = prototype_.Prototype();
    GameObject* holder = GameObject::Create(
        fmt::format("{} pool", prototype ? prototype->Name() : std::string_view("Object")),
        parent_.Get());
    holder->SetActive(false);
    holder_ = holder;
    return holder;
}

ObjectPool::Member* ObjectPool::FindMember(const GameObject& object) {
    // The cast only serves to build a Ref for the comparison; the object is not changed.
    const Ref<GameObject> wanted(const_cast<GameObject*>(&object));
    for (Member& member : members_)
        if (member.object == wanted) return &member;
    return nullptr;
}

}  // namespace em
