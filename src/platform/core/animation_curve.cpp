#include "platform/core/animation_curve.h"

#include <algorithm>

namespace em {

namespace {

bool EarlierThan(const Keyframe& a, const Keyframe& b) {
    return a.time < b.time;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0.0f, 0.0f}, {t1, value, 0.0f, 0.0f}});
}

float AnimationCurve::Evaluate(float t) const {
    if (keys_.empty()) return 0.0f;
    if (!(t >= keys_.front().time)) return keys_.front().value;  // NaN reads as the start too
    if (t >= keys_.back().time) return keys_.back().value;

    // First key strictly after t; the one before it is at or before t, so the gap is > 0.
    const auto next = std::upper_bound(keys_.begin(), keys_.end(), t,
                                       [](float time, const Keyframe& k) { return time < k.time; });
    const Keyframe& a = *(next - 1);
    const Keyframe& b = *next;
    const float gap = b.time - a.time;
    const float s = (t - a.time) / gap;

    // Hermite basis on s in [0,1]; slopes are per unit time, so scale them by the gap to get
    // per unit s.
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * a.value + h10 * gap * a.outTangent + h01 * b.value + h11 * gap * b.inTangent;
}

float AnimationCurve::Duration() const {
    return keys_.empty() ? 0.0f : keys_.back().time;
}

float AnimationCurve::StartTime() const {
    return keys_.empty() ? 0.0f : keys_.front().time;
}

void AnimationCurve::AddKey(const Keyframe& key) {
    const auto at = std::upper_bound(keys_.begin(), keys_.end(), key, EarlierThan);
    keys_.insert(at, key);
}

void AnimationCurve::SetKeys(std::span<const Keyframe> keys) {
    keys_.assign(keys.begin(), keys.end());
    // Keys copied from another curve are in order already; stable_sort would take a buffer.
    if (!std::is_sorted(keys_.begin(), keys_.end(), EarlierThan))
        std::stable_sort(keys_.begin(), keys_.end(), EarlierThan);
}

}  // namespace em
