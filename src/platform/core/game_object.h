#pragma once
// GameObject: a named node of the scene with a transform and a list of components.
// Objects are created in a scene (or in the template store, where they never run), found by
// type, and destroyed at the end of the frame in which Destroy was asked.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace em {

class Scene;

class GameObject final : public Object {
  public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    /// A new active object at the top of the active scene, or under `parent` (local origin).
    static GameObject* Create(std::string name, Transform* parent = nullptr);

    // Identity ----------------------------------------------------------------------------
    std::string_view Name() const override { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    /// Physics layer, 0..31.
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    Scene& GetScene() const { return *scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    // Activation --------------------------------------------------------------------------
    /// The object's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    /// Own flag and every parent's; components run only while this holds.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    /// Enables or disables the components of this object and its children (cascade).
    void SetActive(bool active);
    /// Destroy has been asked for; the object goes away at the end of the frame.
    bool IsDestroying() const { return destroyRequested_ || destroyQueued_; }
    /// This object or one of its parents is being destroyed.
    bool IsDestroyingInHierarchy() const;

    // Keep-alive --------------------------------------------------------------------------
    /// Marks this object's tree (from its top-level object) to survive scene loads: a load
    /// moves it, running as it is, into the new scene instead of destroying it.
    void SetKeepAlive(bool keep);
    /// Whether the top-level object of this tree is kept across scene loads.
    bool KeepsAlive() const;

    // Components --------------------------------------------------------------------------
    /// Adds a component; it wakes and enables before this returns when the object is active.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        owned->SetHookMask(HookMaskOf<T>());
        T* raw = owned.get();
        Attach(std::move(owned));
        return raw;
    }
    /// Adds an already built component (the content loader's path); same lifecycle.
    Component* Attach(std::unique_ptr<Component> component, bool wake = true);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    /// Depth first, this object first; inactive objects are skipped unless asked for.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* c : transform_.Children())
            if (T* t = c->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents<T>(out);
        for (Transform* c : transform_.Children())
            c->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    /// This object first, then up the parents.
    template <class T>
    T* GetComponentInParent() {
        for (Transform* t = &transform_; t; t = t->Parent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    /// Position among the scene's top-level objects (only meaningful without a parent).
    size_t RootIndex() const;

  private:
    friend class Scene;
    friend class Transform;
    void OnParentChanged();
    void RefreshActive(bool parentActive);

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;  // Destroy asked; still runs until the end of the frame
    bool destroyQueued_ = false;     // being torn down now
    bool keepAlive_ = false;         // top-level objects only: survives scene loads
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

/// Destroys the object (with its children) at the end of this frame.
void Destroy(GameObject* object);
/// Removes the component at the end of this frame.
void Destroy(Component* component);

}  // namespace em
