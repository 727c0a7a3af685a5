#include "platform/tween/rect_tweens.h"

#include <memory>

#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"

namespace em::Tweens {

namespace {

// A tween of a value kept on a RectTransform, read and written through `get` / `set` as a
// glm vector V. Start value and distance come from the begin hook.
template <class V, class Get, class Set>
TweenHandle RectField(RectTransform& rect, const V& to, float duration, Get get, Set set) {
    struct State {
        Ref<RectTransform> ref;
        V from;
        V to;
        Get get;
        Set set;
    };
    auto state = std::make_shared<State>(State{&rect, V(0.0f), to, get, set});
    auto begin = [state]() -> float {
        RectTransform* r = state->ref.Get();
        if (!r) return 0.0f;
        state->from = state->get(*r);
        return glm::distance(state->from, state->to);
    };
    auto apply = [state](float p) {
        if (RectTransform* r = state->ref.Get())
            state->set(*r, state->from + (state->to - state->from) * p);
    };
    return Engine()
        .Start(duration, std::move(apply), std::move(begin))
        .SetTarget(KeyOf(rect))
        .SetLink(rect);
}

}  // namespace

TweenHandle AnchorPos(RectTransform& rect, const glm::vec2& to, float duration) {
    return RectField(
        rect, to, duration, [](const RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, const glm::vec2& v) { r.anchoredPosition = v; });
}

TweenHandle Anchors(RectTransform& rect, const glm::vec2& toMin, const glm::vec2& toMax,
                    float duration) {
    return RectField(
        rect, glm::vec4(toMin, toMax), duration,
        [](const RectTransform& r) { return glm::vec4(r.anchorMin, r.anchorMax); },
        [](RectTransform& r, const glm::vec4& v) {
            r.anchorMin = {v.x, v.y};
            r.anchorMax = {v.z, v.w};
        });
}

TweenHandle SizeDelta(RectTransform& rect, const glm::vec2& to, float duration) {
    return RectField(
        rect, to, duration, [](const RectTransform& r) { return r.sizeDelta; },
        [](RectTransform& r, const glm::vec2& v) { r.sizeDelta = v; });
}

}  // namespace em::Tweens
