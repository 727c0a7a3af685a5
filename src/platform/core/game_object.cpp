/*
 * Puts components on scene objects and works out whether an object is active, passing that state
 * down the tree. SetActive and OnParentChanged both end in RefreshActive, which compares the new
 * state with activeInHierarchy_, starts or stops the components and then recurses into the
 * children. Component hooks run in the middle of this work and may change the same state, so the
 * flags are tested again after a hook returns. The Destroy functions queue the work with the
 * scene, and the keep-alive flag is kept on the topmost object of a tree.
 */
#include "platform/core/game_object.h"

#include <algorithm>

#include "platform/core/scene.h"

namespace em {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string name, Transform* parent) {
    return ActiveScene().CreateObject(std::move(name), parent);
}

size_t GameObject::RootIndex() const {
    const auto& roots = scene_->Roots();
    return static_cast<size_t>(std::find(roots.begin(), roots.end(), this) - roots.begin());
}

Component* GameObject::Attach(std::unique_ptr<Component> component, bool wake) {
    Component* c = component.get();
    // The owner is set and the component stored before Wake, so code run by Wake can already reach
    // this object and find the component on it.
    c->owner_ = this;
    components_.push_back(std::move(component));
    if (wake && activeInHierarchy_ && !c->awake_) {
        c->Wake();
        // Wake can disable the component, deactivate the object, start the component through a
        // nested refresh or queue its destruction, so each condition is tested afresh.
        if (c->enabled_ && activeInHierarchy_ && !c->running_ && !c->destroyQueued_)
            c->StartRunning();
        c->DropHeldSequences();
    }
    return c;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    const Transform* parent = transform_.Parent();
    // A top-level object has no parent to ask: it counts as having an active one unless its scene
    // is a storage scene.
    RefreshActive(parent ? parent->GetGameObject().ActiveInHierarchy() : !scene_->IsStorage());
}

void GameObject::OnParentChanged() {
    const Transform* parent = transform_.Parent();
    if (parent) {
        scene_->RootRemoved(*this);
    } else {
        scene_->RootAdded(*this);
    }
    RefreshActive(parent ? parent->GetGameObject().ActiveInHierarchy() : !scene_->IsStorage());
}

void GameObject::RefreshActive(bool parentActive) {
    const bool active = activeSelf_ && parentActive && !scene_->IsStorage() && !destroyQueued_;
    if (active == activeInHierarchy_) return;
    activeInHierarchy_ = active;
    // Hooks may add components or flip this object again: walk by index and stop as soon as
    // a nested call has changed the state this walk is applying.
    for (size_t i = 0; i < components_.size() && activeInHierarchy_ == active; ++i) {
        Component* c = components_[i].get();
        if (c->destroyQueued_) continue;
        if (active) {
            const bool waking = !c->awake_;
            if (waking) c->Wake();
            if (c->enabled_ && activeInHierarchy_ && !c->running_) c->StartRunning();
            if (waking) c->DropHeldSequences();
        } else if (c->running_) {
            c->StopRunning();
        }
    }
    if (activeInHierarchy_ != active) return;
    // Children may be re-parented by hooks: walk a snapshot, checking each is still ours. The
    // snapshots are kept per depth and reused, so pooled copies going in and out allocate
    // nothing once warm.
    static thread_local std::vector<std::vector<Transform*>> snapshots;
    static thread_local size_t depth = 0;
    if (transform_.Children().empty()) return;
    if (snapshots.size() <= depth) snapshots.resize(depth + 1);
    snapshots[depth].assign(transform_.Children().begin(), transform_.Children().end());
    ++depth;
    // The list is indexed anew on each pass because a deeper call may resize the outer vector,
    // which would leave a reference to the inner one dangling.
    for (size_t i = 0; i < snapshots[depth - 1].size(); ++i) {
        Transform* child = snapshots[depth - 1][i];
        if (child->Parent() != &transform_) continue;
        child->GetGameObject().RefreshActive(activeInHierarchy_);
    }
    --depth;
}

bool GameObject::IsDestroyingInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (t->GetGameObject().IsDestroying()) return true;
    return false;
}

namespace {
const GameObject& TopOf(const GameObject& o) {
    const Transform* t = &o.GetTransform();
    while (t->Parent())
        t = t->Parent();
    return t->GetGameObject();
}
}  // namespace

void GameObject::SetKeepAlive(bool keep) {
    // The flag lands on whichever object is topmost at this moment. If that object is later put
    // under another, KeepsAlive reads the new top's flag instead.
    const_cast<GameObject&>(TopOf(*this)).keepAlive_ = keep;
}

bool GameObject::KeepsAlive() const {
    return TopOf(*this).keepAlive_;
}

void Destroy(GameObject* object) {
    if (object) object->GetScene().QueueDestroy(*object);
}

void Destroy(Component* component) {
    if (component) component->GetGameObject().GetScene().QueueDestroy(*component);
}

}  // namespace em
