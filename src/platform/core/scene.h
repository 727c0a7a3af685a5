#pragma once
// Scene: owns the game objects of one loaded scene (or of the template store), keeps the list
// of running components in a stable order, and runs their hooks phase by phase. Changes made
// while a phase walks the lists (creating, destroying, disabling) are safe: new components wait
// for their first frame, destroyed ones go at the end of the frame.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/game_object.h"

namespace em {

class Scene {
  public:
    /// A storage scene keeps templates: its objects are never active and never run.
    explicit Scene(std::string name, bool storage = false);
    /// Destroys every object at once, running disable and destroy hooks.
    ~Scene();

    const std::string& Name() const { return name_; }
    bool IsStorage() const { return storage_; }
    int BuildIndex() const { return buildIndex_; }
    void SetBuildIndex(int index) { buildIndex_ = index; }

    // Objects -----------------------------------------------------------------------------
    /// A new object at the top of the scene or under `parent`; active unless the parent is not.
    GameObject* CreateObject(std::string name, Transform* parent = nullptr);
    /// Top-level objects in order.
    const std::vector<GameObject*>& Roots() const { return roots_; }
    size_t ObjectCount() const { return objects_.size(); }
    /// A top-level object by name, or a "/"-separated path below one.
    GameObject* Find(std::string_view path) const;
    /// First live component of type T, top-level objects in order, depth first. Objects and
    /// components queued for destroy are passed by (a lookup made in the frame a level is
    /// replaced finds the new level's objects, never the dying ones); so are inactive objects
    /// unless asked for.
    template <class T>
    T* FindFirstObjectOfType(bool includeInactive = false) const {
        for (GameObject* r : roots_)
            if (T* t = FirstLive<T>(*r, includeInactive)) return t;
        return nullptr;
    }
    /// Every live component of type T, in the same order and with the same rules.
    template <class T>
    void FindObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const {
        for (GameObject* r : roots_)
            AllLive<T>(*r, includeInactive, out);
    }

    // Scene loads ---------------------------------------------------------------------------
    /// Moves every top-level tree marked with SetKeepAlive (and not being destroyed) into
    /// `next`, running as it is: no hook runs, its components keep their place in the phases.
    void MoveKeptAliveTo(Scene& next);

    // Destruction ---------------------------------------------------------------------------
    void QueueDestroy(GameObject& object);
    void QueueDestroy(Component& component);
    /// End of frame: disables, then destroys, then frees what was queued.
    void FlushDestroys();
    /// Destroys the object tree now (scene unload, tests). Hooks run as for a queued destroy.
    void DestroyImmediate(GameObject& object);

    // Phases ------------------------------------------------------------------------------
    void RunFirstFrames();
    void RunPhysicsStepHooks();
    void RunFrameHooks();
    void RunLateFrameHooks();
    /// Number of components whose hooks are being called.
    size_t RunningCount() const { return runningCount_; }

    // Called by GameObject and Component --------------------------------------------------
    void ComponentStartsRunning(Component& c);
    void ComponentStopsRunning(Component& c);
    void RootAdded(GameObject& o);
    void RootRemoved(GameObject& o);

  private:
    template <class T>
    static T* FirstLive(GameObject& o, bool includeInactive) {
        if (o.IsDestroying() || (!includeInactive && !o.ActiveInHierarchy())) return nullptr;
        for (const auto& c : o.Components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        for (Transform* child : o.GetTransform().Children())
            if (T* t = FirstLive<T>(child->GetGameObject(), includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    static void AllLive(GameObject& o, bool includeInactive, std::vector<T*>& out) {
        if (o.IsDestroying() || (!includeInactive && !o.ActiveInHierarchy())) return;
        for (const auto& c : o.Components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        for (Transform* child : o.GetTransform().Children())
            AllLive<T>(child->GetGameObject(), includeInactive, out);
    }

    void CollectTree(GameObject& o, std::vector<GameObject*>& out);
    void DestroyTrees(std::vector<GameObject*>& topObjects);
    void CompactRunning();
    void RunHooks(int listIndex, void (Component::*hook)());

    std::string name_;
    bool storage_;
    int buildIndex_ = -1;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    // One list per every-frame hook, holding the running components that override it, in the
    // order they started running; nullptr holes are compacted at the end of the frame.
    std::vector<Component*> lists_[3];
    size_t holes_ = 0;
    size_t runningCount_ = 0;
    std::vector<Ref<Component>> pendingFirstFrame_;
    std::vector<Ref<GameObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::vector<GameObject*> scratch_;
    // Lists FlushDestroys and DestroyTrees reuse from frame to frame (only the outermost
    // call: a destroy hook that destroys at once gets lists of its own).
    std::vector<Ref<Component>> flushComponents_;
    std::vector<Ref<GameObject>> flushObjects_;
    std::vector<GameObject*> flushTops_;
    std::vector<GameObject*> treeScratch_;
    int treeDepth_ = 0;
};

/// The scene the running engine plays (objects made by GameObject::Create go there).
Scene& ActiveScene();

}  // namespace em
