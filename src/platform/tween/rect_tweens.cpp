/*
 * Animates a UI rectangle's position, anchors and size through one shared template. Each public
 * function supplies a getter and setter, which RectField stores with a checked reference in a Body
 * handed to the engine. Begin then captures the start value once, and Apply writes each eased step
 * from it.
 */
#include "platform/tween/rect_tweens.h"

#include "platform/tween/transform_tweens.h"
#include "platform/ui/rect_transform.h"

namespace em::Tweens {

namespace {

// A tween of a value kept on a RectTransform, read and written through `get` / `set` as a
// glm vector V. Start value and distance come from the begin hook.
template <class V, class Get, class Set>
TweenHandle RectField(RectTransform& rect, const V& to, float duration, Get get, Set set) {
    struct Body {
        Ref<RectTransform> ref;
        V from;
        V to;
        Get get;
        Set set;
        float Begin() {
            RectTransform* r = ref.Get();
            if (!r) return 0.0f;
            from = get(*r);
            return glm::distance(from, to);
        }
        // p may leave [0,1] with Back or Elastic: from 100 to 200, p = 1.1 writes 210.
        void Apply(float p) {
            if (RectTransform* r = ref.Get()) set(*r, from + (to - from) * p);
        }
    };
    return Engine()
        .StartBody(duration, Body{&rect, V(0.0f), to, get, set})
        .SetTarget(KeyOf(rect))
        .SetLink(rect);
}

}  // namespace

TweenHandle AnchorPos(RectTransform& rect, const glm::vec2& to, float duration) {
    return RectField(
        rect, to, duration, [](const RectTransform& r) { return r.anchoredPosition; },
        [](RectTransform& r, const glm::vec2& v) { r.anchoredPosition = v; });
}

// Packing both corners into one vec4 keeps them in step. Going from (0,0)-(1,1) to
// (0.5,0.5)-(0.5,0.5) measures 1, so a speed-based duration of 2 takes 0.5 s.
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
