/*
 * Turns particle settings into values: ranges are sampled from a random stream, modules evaluated
 * at a particle's normalised age.
 */
#include "platform/particles/particle_types.h"

#include <algorithm>

#include "platform/core/random.h"

namespace em {

float FloatRange::Sample(RandomStream& random) const {
    return random.Range(min, max);
}

Color ColorRange::Sample(RandomStream& random) const {
    const float t = random.Value();
    return {min.r + (max.r - min.r) * t, min.g + (max.g - min.g) * t, min.b + (max.b - min.b) * t,
            min.a + (max.a - min.a) * t};
}

float SizeOverLifetime::Evaluate(float t) const {
    if (!enabled || curve.Empty()) return 1.0f;
    // Clamped because a curve can dip below zero, which would make the size negative.
    return std::max(0.0f, curve.Evaluate(t));
}

Color ColorOverLifetime::Evaluate(float t) const {
    if (!enabled) return {1, 1, 1, 1};
    // With alpha 1 to 0, t = 0.25 gives 0.75.
    return {start.r + (end.r - start.r) * t, start.g + (end.g - start.g) * t,
            start.b + (end.b - start.b) * t, start.a + (end.a - start.a) * t};
}

}  // namespace em
