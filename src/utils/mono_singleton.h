#pragma once
// Singleton bases and initialisable assets of the utility library.
//
// MonoSingleton<T>: a component of which one lives at a time. Instance() is the cached one while
// it lives, else the first live, active T in the scene (nothing is made). A second T that wakes
// while one lives destroys its own object; with keepAlive the instance's tree survives scene
// loads. A derived class that overrides OnWake or OnDestroy calls the base's first.
//
// AssetSingleton<T>: a data asset that becomes T::Instance when Init() is called (through an
// InitializableAssetReference, say), then runs its OnInit().
//
//   {"type": "InitializableAssetReference", "references": [{"asset": "Tuning"}]}
//   ... "onStart": [{"target": {"ref": "/Boot"}, "call": "Init"}]

#include <fmt/format.h>

#include <vector>

#include "platform/content/data_asset.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/scene.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

template <class T>
class MonoSingleton : public Component {
  public:
    /// Keep the instance's tree across scene loads; editor-set.
    bool keepAlive = false;

    static T* Instance() {
        if (T* t = _instance.Get(); t && !t->IsDestroying()) return t;
        T* found = ActiveScene().template FindFirstObjectOfType<T>();
        _instance = found;
        return found;
    }
    static bool HasInstance() { return Instance() != nullptr; }

    void OnWake() override {
        T* current = _instance.Get();
        if (current && !current->IsDestroying() && current != static_cast<T*>(this)) {
            Log::Warning(fmt::format("A second {} woke on '{}'; its object is destroyed",
                                     SingletonObjectName(typeid(T)), GetGameObject().Name()),
                         this);
            Destroy(&GetGameObject());
            return;
        }
        _instance = static_cast<T*>(this);
        if (keepAlive) GetGameObject().SetKeepAlive(true);
    }
    void OnDestroy() override {
        if (_instance.Get() == static_cast<T*>(this)) _instance = nullptr;
    }

  private:
    static inline Ref<T> _instance;
};

/// Something that can be initialised on request.
class IInitializable {
  public:
    virtual ~IInitializable() = default;
    virtual void Init() = 0;
};

template <class T>
class AssetSingleton : public DataAsset, public IInitializable {
  public:
    /// The asset that was initialised last; nullptr before (or once it is gone).
    static T* Instance() { return instance_.Get(); }

    /// Becomes the instance, then OnInit().
    void Init() override {
        instance_ = static_cast<T*>(this);
        OnInit();
    }

  protected:
    virtual void OnInit() {}

  private:
    static inline Ref<T> instance_;
};

/// Initialises a list of data assets on request.
class InitializableAssetReference : public Component, public IInitializable {
  public:
    static void Reflect(TypeBuilder<InitializableAssetReference>& t);

    /// The assets; editor-set. Empty entries are skipped.
    std::vector<DataAsset*> references;

    /// Init() on every entry that is initialisable, in order; an entry that is not is logged
    /// ("Scriptable object {name} does not implement interface IInitializable") and skipped.
    void Init() override;
    /// The editor's check: logs the same error for each entry that is not initialisable and
    /// takes it out of the list. Content has no edit pass, so tools call it after an edit.
    void OnValidate();
};

}  // namespace em
