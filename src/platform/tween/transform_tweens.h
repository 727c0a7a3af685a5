#pragma once
// Tweens of scene objects, on the current engine's tween engine. Each captures a checked handle
// to its target: a tween whose target has been destroyed does nothing and ends at once.
// All run on game time unless SetRealTime(true) is called on the returned handle; the default
// easing is out-quad (kDefaultEase). Start values are read when the tween starts playing
// (after its delay), so chained and delayed tweens start from where the object then is.
//
//   Tweens::LocalMove(t, {0, 2, 0}, 0.4f).SetEase(Ease::OutBack).OnComplete([] { ... });

#include <cmath>
#include <concepts>
#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/tween/tween_engine.h"

namespace em {

class Transform;

namespace Tweens {

/// The tween engine of the current engine (its CurrentInstance); throws logic_error when no
/// engine exists.
TweenEngine& Engine();

/// World and local position to `to` over `duration` seconds.
TweenHandle Move(Transform& t, const glm::vec3& to, float duration);
TweenHandle LocalMove(Transform& t, const glm::vec3& to, float duration);
/// Local rotation to Euler degrees (shortest way between the two orientations) or a quaternion.
TweenHandle LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration);
TweenHandle LocalRotate(Transform& t, const glm::quat& to, float duration);
/// Local scale.
TweenHandle Scale(Transform& t, const glm::vec3& to, float duration);
TweenHandle Scale(Transform& t, float to, float duration);
/// World position to `to` in `jumps` hops of `height` (the last one lands on `to`).
TweenHandle Jump(Transform& t, const glm::vec3& to, float height, int jumps, float duration);
/// Shakes around the current local value and comes back to it: `punch` is the first swing,
/// `vibrato` the number of half swings, `elasticity` (0..1) how far swings pass the rest value.
TweenHandle PunchPosition(Transform& t, const glm::vec3& punch, float duration, int vibrato = 10,
                          float elasticity = 1.0f);
TweenHandle PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato = 10,
                       float elasticity = 1.0f);
TweenHandle PunchRotation(Transform& t, const glm::vec3& punchDegrees, float duration,
                          int vibrato = 10, float elasticity = 1.0f);
/// A float from `from` to `to`; `onValue` receives each value. `owner` (may be null) ends the
/// tween when it is destroyed and is the key for Kill. Kept in the tween's slot: a callable up
/// to TweenEngine::kBodySize less 8 bytes starts without allocating.
template <class F>
requires std::invocable<F&, float> TweenHandle Float(float from, float to, float duration,
                                                     F onValue, const Object* owner = nullptr);
TweenHandle Vector2(const glm::vec2& from, const glm::vec2& to, float duration,
                    std::function<void(glm::vec2)> onValue, const Object* owner = nullptr);
/// Any value with a getter and a setter, lerped componentwise (colours, alphas, offsets).
TweenHandle Vec4(const Object& target, std::function<glm::vec4()> get,
                 std::function<void(glm::vec4)> set, const glm::vec4& to, float duration);
/// The same with the getter and setter kept as they are (no std::function): what the colour
/// and alpha wrappers use so that starting one allocates nothing.
template <class Get, class Set>
TweenHandle Vec4Of(const Object& target, Get get, Set set, const glm::vec4& to, float duration);

/// Key of an object's tweens (used by SetTarget and Kill).
uint64_t KeyOf(const Object& target);
/// Kills every tween of the object (its transform tweens use the transform as the key).
int Kill(const Object& target, bool complete = false);

/// From `from` to `to` (linearly) into `onValue`: what Float and Vector2 run.
template <class V, class F>
TweenHandle Value(const V& from, const V& to, float duration, F onValue, const Object* owner) {
    struct Body {
        V from;
        V to;
        F onValue;
        void Apply(float p) {
            if constexpr (std::is_same_v<V, float>)
                onValue(from + (to - from) * p);
            else
                onValue(glm::mix(from, to, p));
        }
    };
    if constexpr (sizeof(Body) > TweenEngine::kBodySize ||
                  alignof(Body) > alignof(std::max_align_t)) {
        return Value(from, to, duration, std::function<void(V)>(std::move(onValue)), owner);
    } else {
        float distance;
        if constexpr (std::is_same_v<V, float>)
            distance = std::abs(to - from);
        else
            distance = glm::distance(from, to);
        TweenHandle h =
            Engine().StartBody(duration, Body{from, to, std::move(onValue)}).SetDistance(distance);
        if (owner) h.SetTarget(KeyOf(*owner)).SetLink(*owner);
        return h;
    }
}

template <class F>
requires std::invocable<F&, float> TweenHandle Float(float from, float to, float duration,
                                                     F onValue, const Object* owner) {
    return Value(from, to, duration, std::move(onValue), owner);
}

template <class Get, class Set>
TweenHandle Vec4Of(const Object& target, Get get, Set set, const glm::vec4& to, float duration) {
    struct Body {
        Get get;
        Set set;
        glm::vec4 from{0.0f};
        glm::vec4 to;
        float Begin() {
            from = get();
            return glm::distance(from, to);
        }
        void Apply(float p) { set(glm::mix(from, to, p)); }
    };
    if constexpr (sizeof(Body) > TweenEngine::kBodySize) {
        return Vec4Of(target, std::function<glm::vec4()>(std::move(get)),
                      std::function<void(glm::vec4)>(std::move(set)), to, duration);
    } else {
        return Engine()
            .StartBody(duration, Body{std::move(get), std::move(set), glm::vec4(0.0f), to})
            .SetTarget(KeyOf(target))
            .SetLink(target);
    }
}

}  // namespace Tweens
}  // namespace em
