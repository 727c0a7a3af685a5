/*
 * Picks a colour from unsorted keys by finding the nearest key on each side of t and blending
 * between the two; the Reflect functions register the fields by name.
 */
#include "platform/render/gradient.h"

#include <glm/common.hpp>

#include "platform/content/reflection.h"

namespace em {

Color Gradient::Evaluate(float t) const {
    if (keys.empty()) return Color{};
    // Few keys, and no allocation: find the neighbours by a scan instead of sorting.
    const GradientKey* before = nullptr;
    const GradientKey* after = nullptr;
    for (const GradientKey& k : keys) {
        // On equal times the last listed key wins here and the first listed wins for `after`, so
        // two keys at 0.5 make a hard step: red then blue blends towards red below 0.5 and is blue
        // from 0.5 on.
        if (k.time <= t && (!before || k.time >= before->time)) before = &k;
        if (k.time > t && (!after || k.time < after->time)) after = &k;
    }
    if (!before) return after->color;
    if (!after) return before->color;
    const float span = after->time - before->time;
    // Keys at 0.2 and 0.6 with t = 0.3 give a span of 0.4 and f = 0.25.
    const float f = span > 0.0f ? (t - before->time) / span : 1.0f;
    return ToColor(glm::mix(ToVec4(before->color), ToVec4(after->color), f));
}

Gradient Gradient::TwoColors(const Color& start, const Color& end) {
    return Gradient{{{0.0f, start}, {1.0f, end}}};
}

void GradientKey::Reflect(TypeBuilder<GradientKey>& t) {
    t.Field("time", &GradientKey::time).Field("color", &GradientKey::color);
}

void Gradient::Reflect(TypeBuilder<Gradient>& t) {
    t.Field("keys", &Gradient::keys);
}

}  // namespace em
