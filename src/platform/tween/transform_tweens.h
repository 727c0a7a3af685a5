#pragma once
// Tweens of scene objects, on the current engine's tween engine. Each captures a checked handle
// to its target: a tween whose target has been destroyed does nothing and ends at once.
// All run on game time unless SetRealTime(true) is called on the returned handle; the default
// easing is out-quad (kDefaultEase). Start values are read when the tween starts playing
// (after its delay), so chained and delayed tweens start from where the object then is.
//
//   Tweens::LocalMove(t, {0, 2, 0}, 0.4f).SetEase(Ease::OutBack).OnComplete([] { ... });

#include <functional>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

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
/// tween when it is destroyed and is the key for Kill.
TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue,
                  const Object* owner = nullptr);
TweenHandle Vector2(const glm::vec2& from, const glm::vec2& to, float duration,
                    std::function<void(glm::vec2)> onValue, const Object* owner = nullptr);
/// Any value with a getter and a setter, lerped componentwise (colours, alphas, offsets).
TweenHandle Vec4(const Object& target, std::function<glm::vec4()> get,
                 std::function<void(glm::vec4)> set, const glm::vec4& to, float duration);

/// Key of an object's tweens (used by SetTarget and Kill).
uint64_t KeyOf(const Object& target);
/// Kills every tween of the object (its transform tweens use the transform as the key).
int Kill(const Object& target, bool complete = false);

}  // namespace Tweens
}  // namespace em
