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
    return glm::degrees(glm::angle(glm::normalize(glm::inverse(a) * b)));
}

// A tween of one transform property. The start value is read when the tween begins (after its
// delay), so a delayed tween starts from where the object is then and a speed-based one
// measures the distance it really covers. The begin hook and the apply share one small state.
template <class V, class Get, class Set>
TweenHandle Property(Transform& t, V to, float duration, Get get, Set set) {
    struct State {
        Ref<Transform> ref;
        V from;
        V to;
        Get get;
        Set set;
    };
    auto state = std::make_shared<State>(State{&t, V{}, to, get, set});
    auto begin = [state]() -> float {
        Transform* tr = state->ref.Get();
        if (!tr) return 0.0f;
        state->from = state->get(*tr);
        return Span(state->from, state->to);
    };
    auto apply = [state](float p) {
        if (Transform* tr = state->ref.Get()) state->set(*tr, state->from, state->to, p);
    };
    return Engine()
        .Start(duration, std::move(apply), std::move(begin))
        .SetTarget(KeyOf(t))
        .SetLink(t);
}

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

TweenHandle PunchScale(Transform& t, const glm::vec3& punch, float duration, int vibrato,
                       float elasticity) {
    return Punch(
        t, punch, duration, vibrato, elasticity, [](Transform& tr) { return tr.LocalScale(); },
        [](Transform& tr, const glm::vec3& v) { tr.SetLocalScale(v); });
}

TweenHandle PunchRotation(Transform& t, const glm::vec3& punchDegrees, float duration, int vibrato,
                          float elasticity) {
    return Punch(
        t, punchDegrees, duration, vibrato, elasticity,
        [](Transform& tr) { return tr.LocalEulerAngles(); },
        [](Transform& tr, const glm::vec3& v) { tr.SetLocalEulerAngles(v); });
}

TweenHandle Float(float from, float to, float duration, std::function<void(float)> onValue,
                  const Object* owner) {
    TweenHandle h = Engine()
                        .Start(duration, [from, to, onValue = std::move(onValue)](
                                             float p) { onValue(from + (to - from) * p); })
                        .SetDistance(std::abs(to - from));
    if (owner) h.SetTarget(KeyOf(*owner)).SetLink(*owner);
    return h;
}

TweenHandle Vector2(const glm::vec2& from, const glm::vec2& to, float duration,
                    std::function<void(glm::vec2)> onValue, const Object* owner) {
    TweenHandle h = Engine()
                        .Start(duration, [from, to, onValue = std::move(onValue)](
                                             float p) { onValue(glm::mix(from, to, p)); })
                        .SetDistance(glm::distance(from, to));
    if (owner) h.SetTarget(KeyOf(*owner)).SetLink(*owner);
    return h;
}

TweenHandle Vec4(const Object& target, std::function<glm::vec4()> get,
                 std::function<void(glm::vec4)> set, const glm::vec4& to, float duration) {
    struct State {
        std::function<glm::vec4()> get;
        std::function<void(glm::vec4)> set;
        glm::vec4 from{0.0f};
        glm::vec4 to;
    };
    auto state = std::make_shared<State>(State{std::move(get), std::move(set), {}, to});
    auto begin = [state]() -> float {
        state->from = state->get();
        return glm::distance(state->from, state->to);
    };
    auto apply = [state](float p) { state->set(glm::mix(state->from, state->to, p)); };
    return Engine()
        .Start(duration, std::move(apply), std::move(begin))
        .SetTarget(KeyOf(target))
        .SetLink(target);
}

}  // namespace em::Tweens
