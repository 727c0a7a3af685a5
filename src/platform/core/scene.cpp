#include "platform/core/scene.h"

#include <algorithm>

namespace em {

Scene::Scene(std::string name, bool storage) : name_(std::move(name)), storage_(storage) {
    for (auto& l : lists_)
        l.reserve(256);
    // The destroy queues and the lists a flush works in, with room for a frame's usual
    // destroys (gems landing, a group shattering), so the first ones of a level allocate
    // nothing.
    constexpr size_t kDestroys = 64;
    destroyObjects_.reserve(kDestroys);
    destroyComponents_.reserve(kDestroys);
    flushObjects_.reserve(kDestroys);
    flushComponents_.reserve(kDestroys);
    scratch_.reserve(kDestroys);
    flushTops_.reserve(kDestroys);
    treeScratch_.reserve(4 * kDestroys);
}

Scene::~Scene() {
    // Works on a copy, since hooks may change roots_ while the tops are being read, and
    // DestroyTrees erases from it.
    std::vector<GameObject*> roots = roots_;
    DestroyTrees(roots);
}

// ---------------------------------------------------------------------------------------------
// Objects
// ---------------------------------------------------------------------------------------------

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto owned = std::make_unique<GameObject>(*this, std::move(name));
    GameObject* o = owned.get();
    objects_.push_back(std::move(owned));
    if (parent && &parent->GetGameObject().GetScene() == this) {
        o->transform_.parent_ = parent;
        parent->children_.push_back(&o->transform_);
    } else {
        roots_.push_back(o);
    }
    // Without a parent there is no state to inherit, so the object counts as active, except in a
    // storage scene, where templates start inactive and hand that down to what is made under them.
    o->RefreshActive(parent ? parent->GetGameObject().ActiveInHierarchy() : !storage_);
    return o;
}

GameObject* Scene::Find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    // For "/Level/Door/Knob" the leading slash is gone by now, rootName is "Level" and "Door/Knob"
    // goes to Transform::Find. With no slash left, npos makes substr take the whole path as the
    // root's name.
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->Name() != rootName || r->IsDestroying()) continue;
        if (slash == std::string_view::npos) return r;
        // A miss here moves on to the next root of the same name, so duplicates are tried in
        // order.
        if (Transform* t = r->GetTransform().Find(path.substr(slash + 1)))
            return &t->GetGameObject();
    }
    return nullptr;
}

void Scene::RootAdded(GameObject& o) {
    if (std::find(roots_.begin(), roots_.end(), &o) == roots_.end()) roots_.push_back(&o);
}

void Scene::RootRemoved(GameObject& o) {
    auto it = std::find(roots_.begin(), roots_.end(), &o);
    if (it != roots_.end()) roots_.erase(it);
}

// Only the mark on a root counts; its children move with it, whatever theirs says.
void Scene::MoveKeptAliveTo(Scene& next) {
    std::vector<GameObject*> kept;
    for (GameObject* r : roots_)
        if (r->keepAlive_ && !r->IsDestroying()) kept.push_back(r);
    if (kept.empty()) return;
    std::vector<GameObject*> tree;
    for (GameObject* top : kept)
        CollectTree(*top, tree);
    for (GameObject* o : tree) {
        // The new scene_ doubles as the mark by which the ownership pass below picks the objects
        // to move.
        o->scene_ = &next;
        for (const auto& c : o->components_) {
            if (!c->running_) continue;
            // Leaving comes before entering, because ComponentStartsRunning overwrites the
            // runIndex_ that ComponentStopsRunning needs to find the old slot.
            ComponentStopsRunning(*c);
            next.ComponentStartsRunning(*c);
        }
    }
    // Ownership moves in one pass over the old list, keeping the scene's order.
    for (auto& owned : objects_)
        if (owned && &owned->GetScene() == &next) next.objects_.push_back(std::move(owned));
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return !o; });
    for (GameObject* top : kept) {
        RootRemoved(*top);
        next.roots_.push_back(top);
    }
    CompactRunning();
}

// ---------------------------------------------------------------------------------------------
// Running list
// ---------------------------------------------------------------------------------------------

namespace {
// The position of a bit here is its index in lists_ and runIndex_ and the number the phase methods
// pass to RunHooks, so they must change together.
constexpr uint8_t kListBits[3] = {kHookPhysicsStep, kHookFrame, kHookLateFrame};
}

void Scene::ComponentStartsRunning(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (!(c.hooks_ & kListBits[l])) continue;
        c.runIndex_[l] = static_cast<uint32_t>(lists_[l].size());
        lists_[l].push_back(&c);
    }
    ++runningCount_;
    // A component toggled before its first frame is queued again; RunFirstFrames skips the repeat
    // by started_.
    if (!c.started_) pendingFirstFrame_.emplace_back(&c);
}

void Scene::ComponentStopsRunning(Component& c) {
    for (int l = 0; l < 3; ++l) {
        if (!(c.hooks_ & kListBits[l])) continue;
        const uint32_t i = c.runIndex_[l];
        if (i < lists_[l].size() && lists_[l][i] == &c) {
            // Erasing here would shift later entries under a walk in progress, so the slot is
            // nulled and CompactRunning closes it later.
            lists_[l][i] = nullptr;
            ++holes_;
        }
    }
    --runningCount_;
}

// Must not be called while RunHooks is walking, as it moves entries and shrinks the lists. Order
// is kept: [A, null, C] becomes [A, C], with C's runIndex_ going from 2 to 1.
void Scene::CompactRunning() {
    if (holes_ == 0) return;
    for (int l = 0; l < 3; ++l) {
        auto& list = lists_[l];
        size_t out = 0;
        for (Component* c : list) {
            if (!c) continue;
            c->runIndex_[l] = static_cast<uint32_t>(out);
            list[out++] = c;
        }
        list.resize(out);
    }
    holes_ = 0;
}

// ---------------------------------------------------------------------------------------------
// Phases
// ---------------------------------------------------------------------------------------------

void Scene::RunFirstFrames() {
    // Components enabled by a first-frame hook get theirs in the same pass.
    for (size_t i = 0; i < pendingFirstFrame_.size(); ++i) {
        Component* c = pendingFirstFrame_[i].Get();
        if (!c || c->started_ || !c->running_) continue;
        // Set before the hook, so a component that stops and starts again inside it is not queued
        // for a second first frame.
        c->started_ = true;
        c->OnFirstFrame();
    }
    // Those not running now get their first frame when they next start running.
    pendingFirstFrame_.clear();
}

// New components append to the lists during a phase; they have not started, so they are
// skipped. A list may grow while it is walked: index it, never hold a reference into it.
void Scene::RunHooks(int listIndex, void (Component::*hook)()) {
    auto& list = lists_[listIndex];
    // The bound also holds back a started component that a hook disables and enables again: it
    // lands past n, so it is not called twice in one walk.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = list[i]; c && c->started_) (c->*hook)();
}

void Scene::RunPhysicsStepHooks() {
    RunHooks(0, &Component::OnPhysicsStep);
}
void Scene::RunFrameHooks() {
    RunHooks(1, &Component::OnFrame);
}
void Scene::RunLateFrameHooks() {
    RunHooks(2, &Component::OnLateFrame);
}

// ---------------------------------------------------------------------------------------------
// Destruction
// ---------------------------------------------------------------------------------------------

void Scene::QueueDestroy(GameObject& o) {
    if (o.IsDestroying() || &o.GetScene() != this) return;
    // Marks the request only; destroyQueued_ is set once DestroyTrees takes the object, and until
    // then its components keep running.
    o.destroyRequested_ = true;
    destroyObjects_.emplace_back(&o);
}

void Scene::QueueDestroy(Component& c) {
    if (c.destroyQueued_ || c.destroyRequested_) return;
    c.destroyRequested_ = true;
    destroyComponents_.emplace_back(&c);
}

void Scene::CollectTree(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (Transform* c : o.GetTransform().Children())
        CollectTree(c->GetGameObject(), out);
}

void Scene::DestroyTrees(std::vector<GameObject*>& tops) {
    std::vector<GameObject*> own;
    std::vector<GameObject*>& all = treeDepth_ == 0 ? treeScratch_ : own;
    all.clear();
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(treeDepth_);
    for (GameObject* top : tops) {
        if (top->destroyQueued_) continue;  // inside a tree collected earlier
        const size_t from = all.size();
        CollectTree(*top, all);
        for (size_t i = from; i < all.size(); ++i)
            all[i]->destroyQueued_ = true;
    }
    // Disable hooks first, then destroy hooks, so a destroy hook never sees a running sibling.
    for (GameObject* o : all) {
        for (size_t i = 0; i < o->components_.size(); ++i) {
            Component* c = o->components_[i].get();
            if (c->running_) c->StopRunning();
            c->destroyQueued_ = true;
        }
        o->activeInHierarchy_ = false;
    }
    for (GameObject* o : all)
        for (size_t i = 0; i < o->components_.size(); ++i)
            if (Component* c = o->components_[i].get(); c->awake_) c->OnDestroy();
    // Unlink the tops, then free everything in one pass over each list (a scene unload
    // removes thousands of roots: one pass, not one search each).
    for (GameObject* top : tops) {
        // A parent that survives would otherwise keep a pointer to a freed child.
        if (Transform* p = top->GetTransform().Parent()) {
            auto& siblings = p->children_;
            auto it = std::find(siblings.begin(), siblings.end(), &top->GetTransform());
            if (it != siblings.end()) siblings.erase(it);
        }
    }
    // Plain pointers go first: this test reads destroyQueued_ through roots_, which the frees on
    // the next line would leave dangling.
    std::erase_if(roots_, [](const GameObject* o) { return o->destroyQueued_; });
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->destroyQueued_; });
}

void Scene::DestroyImmediate(GameObject& o) {
    if (o.destroyQueued_) return;
    std::vector<GameObject*> tops{&o};
    DestroyTrees(tops);
}

void Scene::FlushDestroys() {
    // Destroy hooks may ask for more destroys: loop until the queues stay empty.
    while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
        // Swapped with lists kept from the last flush, so both keep their room.
        std::vector<Ref<Component>> comps;
        comps.swap(flushComponents_);
        comps.clear();
        comps.swap(destroyComponents_);
        for (const Ref<Component>& ref : comps) {
            Component* c = ref.Get();
            if (!c || c->destroyQueued_) continue;
            c->destroyQueued_ = true;
            if (c->running_) c->StopRunning();
            if (c->awake_) c->OnDestroy();
            auto& list = c->owner_->components_;
            // The owner's list holds the owning pointer, so this frees c; nothing may use it
            // afterwards.
            std::erase_if(list, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
        }
        scratch_.clear();
        std::vector<Ref<GameObject>> objs;
        objs.swap(flushObjects_);
        objs.clear();
        objs.swap(destroyObjects_);
        for (const Ref<GameObject>& ref : objs)
            if (GameObject* o = ref.Get(); o && !o->destroyQueued_) scratch_.push_back(o);
        // A child whose parent is also going is destroyed with the parent's tree.
        std::vector<GameObject*> tops;
        tops.swap(flushTops_);
        tops.clear();
        // With A and its descendant B both queued, the walk up from B meets A, so tops holds A
        // alone and B is torn down once, with A's tree.
        for (GameObject* o : scratch_) {
            bool underAnother = false;
            for (Transform* p = o->GetTransform().Parent(); p && !underAnother; p = p->Parent())
                underAnother = std::find(scratch_.begin(), scratch_.end(), &p->GetGameObject()) !=
                               scratch_.end();
            if (!underAnother) tops.push_back(o);
        }
        if (!tops.empty()) DestroyTrees(tops);
        comps.swap(flushComponents_);
        objs.swap(flushObjects_);
        tops.swap(flushTops_);
    }
    CompactRunning();
}

}  // namespace em
