#include "flow/levels_balancing.h"

#include <algorithm>
#include <cmath>

#include "platform/content/codec.h"
#include "platform/content/content.h"

namespace em {

void LevelsBalancing::IntRange::Reflect(TypeBuilder<IntRange>& t) {
    t.Field("x", &IntRange::x).Field("y", &IntRange::y);
}

float LevelsBalancing::Progress(int levelNumber) const {
    // A single-level scale has no slope: every level reads the curve's start. Any other
    // maxLevel (0 and below too) follows the formula; the divisor is never 0.
    if (maxLevel == 1) return 0.0f;
    const float t = static_cast<float>(levelNumber - 1) / static_cast<float>(maxLevel - 1);
    return std::clamp(t, 0.0f, 1.0f);
}

int LevelsBalancing::Blend(const IntRange& range, const AnimationCurve& curve,
                           int levelNumber) const {
    const float c = std::clamp(curve.Evaluate(Progress(levelNumber)), 0.0f, 1.0f);
    const float v = static_cast<float>(range.x) + static_cast<float>(range.y - range.x) * c;
    // nearbyint under the default rounding mode sends halves to the even neighbour.
    return static_cast<int>(std::nearbyint(v));
}

int LevelsBalancing::GetLife(int levelNumber) const {
    return Blend(lifeRange, lifeEvolution, levelNumber);
}

int LevelsBalancing::GetCoinsGain(int levelNumber) const {
    return Blend(coinsGainRange, coinsGainEvolution, levelNumber);
}

void LevelsBalancing::Reflect(TypeBuilder<LevelsBalancing>& t) {
    t.Field("maxLevel", &LevelsBalancing::maxLevel, {0, 1'000'000})
        .Field("lifeRange", &LevelsBalancing::lifeRange)
        .Field("lifeEvolution", &LevelsBalancing::lifeEvolution)
        .Field("coinsGainRange", &LevelsBalancing::coinsGainRange)
        .Field("coinsGainEvolution", &LevelsBalancing::coinsGainEvolution);
}

}  // namespace em
