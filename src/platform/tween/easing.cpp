#include "platform/tween/easing.h"

#include <array>
#include <cmath>

namespace em {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// Overshoot of the Back easings: 1.70158 makes InBack dip to -10% before rising. InOutBack
// scales it by 1.525 because each half covers only half the range: the stronger overshoot
// dips 20% of that half, which is again 10% of the whole.
constexpr float kBackOvershoot = 1.70158f;
constexpr float kBackOvershootInOut = kBackOvershoot * 1.525f;

// Elastic period as a fraction of the tween: 0.3 for In/Out; InOut uses 0.3 * 1.5 = 0.45 so its
// half-length wobbles are not too fast. The phase shift of a quarter period puts the wave's
// zero crossing on the end point.
constexpr float kElasticPeriod = 0.3f;
constexpr float kElasticPeriodInOut = 0.45f;

// Bounce: four parabolic arcs with their ends at 1/2.75, 2/2.75, 2.5/2.75 and 1; 7.5625 = 2.75^2
// makes the first arc reach exactly 1 at its end.
constexpr float kBounceScale = 7.5625f;
constexpr float kBounceStep = 2.75f;

float Cube(float t) {
    return t * t * t;
}
float Quart(float t) {
    return (t * t) * (t * t);
}
float Quint(float t) {
    return (t * t) * (t * t) * t;
}

float OutBounce(float t) {
    if (t < 1.0f / kBounceStep) return kBounceScale * t * t;
    if (t < 2.0f / kBounceStep) {
        t -= 1.5f / kBounceStep;
        return kBounceScale * t * t + 0.75f;
    }
    if (t < 2.5f / kBounceStep) {
        t -= 2.25f / kBounceStep;
        return kBounceScale * t * t + 0.9375f;
    }
    t -= 2.625f / kBounceStep;
    return kBounceScale * t * t + 0.984375f;
}

float InElastic(float t) {
    const float s = kElasticPeriod / 4.0f;
    return -std::exp2(10.0f * (t - 1.0f)) * std::sin((t - 1.0f - s) * 2.0f * kPi / kElasticPeriod);
}

float OutElastic(float t) {
    const float s = kElasticPeriod / 4.0f;
    return std::exp2(-10.0f * t) * std::sin((t - s) * 2.0f * kPi / kElasticPeriod) + 1.0f;
}

float InOutElastic(float t) {
    const float s = kElasticPeriodInOut / 4.0f;
    const float u = 2.0f * t - 1.0f;  // -1..1 across the whole tween
    const float wave = std::sin((u - s) * 2.0f * kPi / kElasticPeriodInOut);
    if (u < 0.0f) return -0.5f * std::exp2(10.0f * u) * wave;
    return 0.5f * std::exp2(-10.0f * u) * wave + 1.0f;
}

// Inner formulas only ever see 0 < t < 1; Evaluate handles the end points so every easing
// lands exactly (exp2(-10) and sin(pi) are not exactly 0 in float).
float EvaluateInner(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return 0.5f * (1.0f - std::cos(t * kPi));
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic:
            return 1.0f - Cube(1.0f - t);
        case Ease::InOutCubic:
            return t < 0.5f ? 4.0f * Cube(t) : 1.0f - 4.0f * Cube(1.0f - t);
        case Ease::InQuart:
            return Quart(t);
        case Ease::OutQuart:
            return 1.0f - Quart(1.0f - t);
        case Ease::InOutQuart:
            return t < 0.5f ? 8.0f * Quart(t) : 1.0f - 8.0f * Quart(1.0f - t);
        case Ease::InQuint:
            return Quint(t);
        case Ease::OutQuint:
            return 1.0f - Quint(1.0f - t);
        case Ease::InOutQuint:
            return t < 0.5f ? 16.0f * Quint(t) : 1.0f - 16.0f * Quint(1.0f - t);
        case Ease::InExpo:
            return std::exp2(10.0f * t - 10.0f);
        case Ease::OutExpo:
            return 1.0f - std::exp2(-10.0f * t);
        case Ease::InOutExpo:
            return t < 0.5f ? 0.5f * std::exp2(20.0f * t - 10.0f)
                            : 1.0f - 0.5f * std::exp2(-20.0f * t + 10.0f);
        case Ease::InCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc:
            return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
        case Ease::InOutCirc:
            return t < 0.5f
                       ? 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t))
                       : 0.5f * (std::sqrt(1.0f - (2.0f - 2.0f * t) * (2.0f - 2.0f * t)) + 1.0f);
        case Ease::InBack:
            return (kBackOvershoot + 1.0f) * t * t * t - kBackOvershoot * t * t;
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBackOvershoot + 1.0f) * u * u * u + kBackOvershoot * u * u;
        }
        case Ease::InOutBack: {
            const float c = kBackOvershootInOut;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((c + 1.0f) * u - c));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((c + 1.0f) * u + c) + 2.0f);
        }
        case Ease::InElastic:
            return InElastic(t);
        case Ease::OutElastic:
            return OutElastic(t);
        case Ease::InOutElastic:
            return InOutElastic(t);
        case Ease::InBounce:
            return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce:
            return OutBounce(t);
        case Ease::InOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t))
                            : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
    }
    return t;  // an out-of-range enum value reads as Linear
}

constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",      "InSine",    "OutSine",    "InOutSine",    "InQuad",   "OutQuad",
    "InOutQuad",   "InCubic",   "OutCubic",   "InOutCubic",   "InQuart",  "OutQuart",
    "InOutQuart",  "InQuint",   "OutQuint",   "InOutQuint",   "InExpo",   "OutExpo",
    "InOutExpo",   "InCirc",    "OutCirc",    "InOutCirc",    "InBack",   "OutBack",
    "InOutBack",   "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce",
    "InOutBounce",
};

}  // namespace

float Evaluate(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    if (t >= 1.0f) return 1.0f;
    return EvaluateInner(ease, t);
}

std::optional<Ease> EaseFromName(std::string_view name) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (kNames[i] == name) return static_cast<Ease>(i);
    }
    return std::nullopt;
}

std::string_view EaseName(Ease ease) {
    const int i = static_cast<int>(ease);
    if (i < 0 || i >= kEaseCount) return "Linear";
    return kNames[i];
}

}  // namespace em
