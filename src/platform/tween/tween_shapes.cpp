#include "platform/tween/tween_shapes.h"

#include <algorithm>
#include <cmath>

namespace em {

float PunchOffset(float t, int vibrato, float elasticity) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    constexpr float kPi = 3.14159265358979323846f;
    const int halfSwings = std::max(1, vibrato);
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    // Full strength until the first peak, then the envelope falls linearly to 0 at the end.
    const float firstPeak = 0.5f / static_cast<float>(halfSwings);
    const float envelope = t <= firstPeak ? 1.0f : (1.0f - t) / (1.0f - firstPeak);
    float wave = std::sin(kPi * static_cast<float>(halfSwings) * t);
    if (wave < 0.0f) wave *= back;
    return wave * envelope;
}

float JumpOffset(float t, int numJumps) {
    if (!(t > 0.0f) || t >= 1.0f) return 0.0f;
    const float hops = static_cast<float>(std::max(1, numJumps));
    const float scaled = t * hops;
    const float within = scaled - std::floor(scaled);
    // 4u(1-u) peaks at exactly 1 at u = 0.5.
    return 4.0f * within * (1.0f - within);
}

}  // namespace em
