#pragma once
// Stateless helpers for the game's common values: transforms, UI rectangles, rigid bodies and
// ray-cast hits, scenes, lists, data-bank events, vectors, numbers, colours and layer masks.
// Each group is a struct of static functions named after what it extends
// (TransformExtensions::IsInFront(t, target, 45)). None keeps state; none can produce NaN.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <span>
#include <vector>

#include "foundations/scriptable_event.h"
#include "platform/core/color.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/core/sequence.h"
#include "platform/core/transform.h"
#include "platform/engine/engine.h"
#include "platform/physics/physics_world.h"

namespace em {

class RectTransform;
class Rigidbody;
class MeshRenderer;

/// An axis-aligned box in world space; `empty` until it encloses something.
struct Bounds {
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    bool empty = true;

    glm::vec3 Center() const { return empty ? glm::vec3(0.0f) : (min + max) * 0.5f; }
    glm::vec3 Size() const { return empty ? glm::vec3(0.0f) : max - min; }
    /// Grows to hold `point`.
    void Encapsulate(const glm::vec3& point);
    /// Grows to hold `other` (an empty box adds nothing).
    void Encapsulate(const Bounds& other);
};

struct TransformExtensions {
    /// Whether `target` lies within `angleCheck` degrees of `transform`'s forward axis. A target
    /// at the same position counts as 90 degrees off.
    static bool IsInFront(const Transform& transform, const Transform& target, float angleCheck);
    /// Calls `action` on each transform from `transform` (or, without `executeOnSelf`, its
    /// parent) up to the root, nearest first; the root included.
    static void ExecuteOnAllParents(Transform& transform,
                                    const std::function<void(Transform&)>& action,
                                    bool executeOnSelf);
    /// A T on the transform's object or its active children (depth first) into `component`.
    template <class T>
    static bool TryGetComponentInChildren(Transform& transform, T*& component) {
        component = transform.GetGameObject().GetComponentInChildren<T>();
        return component != nullptr;
    }
    /// A T on the object or its ancestors, nearest first.
    template <class T>
    static bool TryGetComponentInParent(Component& from, T*& component) {
        component = from.GetGameObject().GetComponentInParent<T>();
        return component != nullptr;
    }
    template <class T>
    static bool TryGetComponentInParent(GameObject& obj, T*& component) {
        component = obj.GetComponentInParent<T>();
        return component != nullptr;
    }
    /// Whether the two rectangles' world boxes (corner 0 to corner 2, x and y) overlap with a
    /// positive area; touching edges do not count.
    static bool Overlaps(const RectTransform& rectTransform, const RectTransform& other);
    /// Appends every descendant of `parent` (not `parent` itself), depth first in pre-order.
    static void GetAllChildren(const Transform& parent, std::vector<Transform*>& transforms);
    /// Sets `layer` on the transform's own object, then on every descendant that `filter`
    /// (when given) accepts.
    static void SetLayerToHierarchy(Transform& transform, int layer,
                                    const std::function<bool(Transform&)>& filter = {});
};

struct PhysicsExtensions {
    /// The body's world velocity in the body's own axes; zero for a body at rest.
    static glm::vec3 LocalVelocity(const Rigidbody& body);
    /// The hit nearest to `fromPosition` into `hit` (an empty hit and false when there is none).
    static bool GetNearestHit(std::span<const RaycastHit> hits, const glm::vec3& fromPosition,
                              RaycastHit& hit);
};

struct SceneExtensions {
    /// The loaded scenes, in order, that `filter` (when given) accepts. The engine keeps one
    /// scene loaded at a time, so this is the active scene or nothing.
    static std::vector<Scene*> GetActiveScenes(
        const std::function<bool(const Scene&)>& filter = {});
    /// The first T on a root object of `scene` or its children, roots in order; nullptr if none.
    template <class T>
    static T* FindInScene(const Scene& scene) {
        for (GameObject* root : scene.Roots())
            if (T* t = root->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
};

struct ListExtensions {
    template <class T>
    static glm::vec3 PositionOf(const T& item) {
        if constexpr (std::is_base_of_v<Transform, T>)
            return item.Position();
        else
            return item.GetTransform().Position();
    }
    /// A uniformly drawn element; the type's default for an empty list.
    template <class T>
    static T PickOne(const std::vector<T>& l) {
        if (l.empty()) return T{};
        return l[static_cast<size_t>(Random::Range(0, static_cast<int>(l.size())))];
    }
    /// Sorts components (or transforms) by the distance of their object from `from`, nearest
    /// first.
    template <class T>
    static void SortByDistance(std::vector<T*>& l, const glm::vec3& from) {
        std::stable_sort(l.begin(), l.end(), [&](T* a, T* b) {
            return glm::distance(PositionOf(*a), from) < glm::distance(PositionOf(*b), from);
        });
    }
    /// Sorts as SortByDistance and returns the nearest; nullptr for an empty list.
    template <class T>
    static T* SortAndGetClosest(std::vector<T*>& l, const glm::vec3& from) {
        if (l.empty()) return nullptr;
        SortByDistance(l, from);
        return l[0];
    }
};

struct ScriptableEventExtensions {
    /// A wait that completes on the first invocation of `ev` after this call; its subscription
    /// goes away at that invocation (or with the wait, if the sequence ends first).
    ///   co_await ScriptableEventExtensions::WaitEventCalled(swingEvent);
    static WaitUntil WaitEventCalled(const ScriptableEvent<>& ev);
};

struct VectorExtensions {
    /// `v` turned by `angle` degrees about the y axis (Euler (0, angle, 0)).
    static glm::vec3 RotateAroundY(const glm::vec3& v, float angle);
    /// `v` turned by `angle` degrees about the z axis (Euler (0, 0, angle)).
    static glm::vec3 RotateAroundZ(const glm::vec3& v, float angle);
    /// Each component drawn between the matching ones of `from` and `to`, x, then y, then z.
    static glm::vec3 RandomTo(const glm::vec3& from, const glm::vec3& to);
};

struct MathExtensions {
    /// `input` mapped from [oldLow, oldHigh] onto [newLow, newHigh], clamped to the new range;
    /// newLow when the old range is empty.
    static float Remap(float input, float oldLow, float oldHigh, float newLow, float newHigh);
};

struct ColorExtensions {
    /// The colour with its alpha replaced.
    static Color WithAlpha(const Color& color, float alpha);
};

struct LayerMaskExtensions {
    /// Whether `mask` holds `layer`'s bit; the layer is taken modulo 32 (33 tests bit 1).
    static bool HasLayer(uint32_t mask, int layer);
};

struct RendererExtensions {
    /// The world box of a renderer's mesh (asset, run-time mesh or primitive) as placed by its
    /// transform; empty for a renderer without geometry.
    static Bounds WorldBounds(const MeshRenderer& renderer);
    /// The world box of renderer 0 grown to hold the others; empty bounds for an empty list
    /// (and empty entries are skipped).
    static Bounds GetBounds(std::span<MeshRenderer* const> renderers);
};

}  // namespace em
