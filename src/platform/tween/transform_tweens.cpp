/*
 * Animates scene transforms by turning each request into a small state body that the tween engine
 * drives. Public functions choose how to read and write a property; Property wraps that pair with
 * a checked reference, and Punch builds on Property for swings that return to rest. The engine
 * calls Begin once after the first delay, then Apply with eased progress. The object's key groups
 * its tweens for Kill, while the link ends them when the object dies.
 */
#include "platform/tween/transform_tweens.h"

#include <cmath>
#include <memory>

#include <glm/gtx/compatibility.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/current_instance.h"
#include "platform/core/transform.h"
#include "platform/tween/tween_shapes.h"

namespace em::Tweens {

TweenEngine& Engine() {
    return CurrentInstance<TweenEngine>::Require("Tweens");
}

uint64_t KeyOf(const Object& target) {
    return ObjectKey(target);
}

// Returns how many tweens were ended. With `complete` each one jumps to its final value and runs
// its callbacks; otherwise the object stays where it is, even mid-swing. Tweens started by those
// callbacks are not killed.
int Kill(const Object& target, bool complete) {
    return Engine().KillAll(KeyOf(target), complete);
}

namespace {

// How far one loop goes, for speed-based tweens: straight-line distance for positions and
// scales, the angle in degrees for rotations.
float Span(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(a, b);
}
float Span(const glm::quat& a, const glm::quat& b) {
    // inverse(a) * b is the turn leading from a to b. Orientations 90 degrees apart give 90, so a
    // speed-based duration of 45 takes 2 s.
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// A tween of one transform property. The start value is read when the tween begins (after its
// delay), so a delayed tween starts from where the object is then and a speed-based one
// measures the distance it really covers. The state lives in the tween's slot.
template <class V, class Get, class Set>
TweenHandle Property(Transform& t, V to, float duration, Get get, Set set) {
    // `set` receives both ends and p rather than a finished value, so rotations can slerp, Jump
    // can add height and Punch can treat `to` as an amplitude.
    struct Body {
        Ref<Transform> ref;
        V from;
        V to;
        Get get;
        Set set;
        // Runs once per tween, so every loop replays from the same start value. A dead target
        // reports distance 0.
        float Begin() {
            Transform* tr = ref.Get();
            if (!tr) return 0.0f;
            from = get(*tr);
            return Span(from, to);
        }
        void Apply(float p) {
            if (Transform* tr = ref.Get()) set(*tr, from, to, p);
        }
    };
    // V{} only fills the slot until Begin reads the real start value.
    return Engine().StartBody(duration, Body{&t, V{}, to, get, set}).SetTarget(KeyOf(t)).SetLink(t);
}

// Passes the swing amplitude where Property expects an end value. Each step adds to the saved
// start, so nothing accumulates: scale 1 with punch 0.2 reaches 1.2 at offset 1 and returns to 1
// at offset 0. A punch that begins during another takes the displaced value as its rest.
template <class Get, class Set>
TweenHandle Punch(Transform& t, const glm::vec3& punch, float duration, int vibrato,
                  float elasticity, Get get, Set set) {
    // Punches end where they started whatever the easing, so they run linear in time.
    return Property(t, punch, duration, get,
                    [set, vibrato, elasticity](Transform& tr, const glm::vec3& from,
                                               const glm::vec3& amount, float p) {
                        set(tr, from + amount * PunchOffset(p, vibrato, elasticity));
                    })
        .SetEase(Ease::Linear);
}

}  // namespace

TweenHandle Move(Transform& t, const glm::vec3& to, float duration) {
    return Property(
        t, to, duration, [](Transform& tr) { return tr.Position(); },
        [](Transform& tr, const glm::vec3& a, const glm::vec3& b, float p) {
            // mix does not clamp p, which lets overshooting easings pass the target: from 0 to 10,
            // p = 1.1 gives 11.
            tr.SetPosition(glm::mix(a, b, p));
        });
}

TweenHandle LocalMove(Transform& t, const glm::vec3& to, float duration) {
    return Property(
        t, to, duration, [](Transform& tr) { return tr.LocalPosition(); },
        [](Transform& tr, const glm::vec3& a, const glm::vec3& b, float p) {
            tr.SetLocalPosition(glm::mix(a, b, p));
        });
}

TweenHandle LocalRotate(Transform& t, const glm::quat& to, float duration) {
    return Property(
        t, to, duration, [](Transform& tr) { return tr.LocalRotation(); },
        [](Transform& tr, const glm::quat& a, const glm::quat& b, float p) {
            // slerp takes the short way; overshooting easings extrapolate along the same arc.
            tr.SetLocalRotation(glm::slerp(a, b, p));
        });
}

// Only the final orientation survives the conversion, not the number of turns: from 0, a target of
// 350 degrees about one axis turns 10 degrees backwards.
TweenHandle LocalRotate(Transform& t, const glm::vec3& eulerDegrees, float duration) {
    return LocalRotate(t, EulerToQuat(eulerDegrees), duration);
}

TweenHandle Scale(Transform& t, const glm::vec3& to, float duration) {
    return Property(
        t, to, duration, [](Transform& tr) { return tr.LocalScale(); },
        [](Transform& tr, const glm::vec3& a, const glm::vec3& b, float p) {
            tr.SetLocalScale(glm::mix(a, b, p));
        });
}

TweenHandle Scale(Transform& t, float to, float duration) {
    return Scale(t, glm::vec3(to), duration);
}

// Adds the hop to world y on top of the straight path, so start and end may differ in height.
// Linear easing keeps the hops evenly timed; a SetEase chained by the caller replaces it.
TweenHandle Jump(Transform& t, const glm::vec3& to, float height, int jumps, float duration) {
    return Property(
               t, to, duration, [](Transform& tr) { return tr.Position(); },
               [height, jumps](Transform& tr, const glm::vec3& a, const glm::vec3& b, float p) {
                   glm::vec3 at = glm::mix(a, b, p);
                   at.y += height * JumpOffset(p, jumps);
                   tr.SetPosition(at);
               })
        .SetEase(Ease::Linear);
}

TweenHandle PunchPosition(Transform& t, const glm::vec3& punch, float duration, int vibrato,
                          float elasticity) {
    return Punch(
        t, punch, duration, vibrato, elasticity, [](Transform& tr) { return tr.LocalPosition(); },
        [](Transform& tr, const glm::vec3& v) { tr.SetLocalPosition(v); });
}

// The punch is added, not multiplied: scale 2 with punch 0.5 peaks at 2.5.
TweenHandle PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato,
                       float elasticity) {
    return Punch(
        t, punch, duration, vibrato, elasticity, [](Transform& tr) { return tr.LocalScale(); },
        [](Transform& tr, const glm::vec3& v) { tr.SetLocalScale(v); });
}

// Swings are added to the Euler angles axis by axis, without composing quaternions.
TweenHandle PunchRotation(Transform& t, const glm::vec3& punchDegrees, float duration, int vibrato,
                          float elasticity) {
    return Punch(
        t, punchDegrees, duration, vibrato, elasticity,
        [](Transform& tr) { return tr.LocalEulerAngles(); },
        [](Transform& tr, const glm::vec3& v) { tr.SetLocalEulerAngles(v); });
}

// Both ends are known here, so the distance is set at creation without a begin hook. With a null
// owner the tween has no key or link, and only its handle can kill it alone.
TweenHandle Vector2(const glm::vec2& from, const glm::vec2& to, float duration,
                    std::function<void(glm::vec2)> onValue, const Object* owner) {
    return Value(from, to, duration, std::move(onValue), owner);
}

// `target` serves just as Kill key and lifetime link; the values travel through `get`, called once
// at the start, and `set`.
TweenHandle Vec4(const Object& target, std::function<glm::vec4()> get,
                 std::function<void(glm::vec4)> set, const glm::vec4& to, float duration) {
    return Vec4Of(target, std::move(get), std::move(set), to, duration);
}

}  // namespace em::Tweens
