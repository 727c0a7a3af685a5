#pragma once
// Per-level tuning read off designer curves: a level number maps to a life value and a coin
// gain between two authored bounds.
//
//   {"type": "LevelsBalancing", "maxLevel": 50, "lifeRange": {"x": 10, "y": 20},
//    "lifeEvolution": [[0, 0], [1, 1]], "coinsGainRange": {"x": 5, "y": 50},
//    "coinsGainEvolution": [[0, 0], [1, 1]]}

#include "platform/content/data_asset.h"
#include "platform/core/animation_curve.h"

namespace em {

template <class T>
class TypeBuilder;

class LevelsBalancing : public DataAsset {
  public:
    static void Reflect(TypeBuilder<LevelsBalancing>& t);
    /// Two whole bounds: x at the first level, y from maxLevel on.
    struct IntRange {
        int x = 0;
        int y = 0;
        static void Reflect(TypeBuilder<IntRange>& t);
    };

    /// The level from which the curves read their end (level 1 reads their start).
    int maxLevel = 50;
    IntRange lifeRange;
    /// Over [0, 1]; its value is clamped to [0, 1] before it blends the range.
    AnimationCurve lifeEvolution;
    IntRange coinsGainRange;
    AnimationCurve coinsGainEvolution;

    /// lifeRange blended by lifeEvolution at this level, to the nearest int (halves to even).
    int GetLife(int levelNumber) const;
    /// The same with coinsGainRange and coinsGainEvolution.
    int GetCoinsGain(int levelNumber) const;

    /// The curve position of a level: (level - 1) / (maxLevel - 1) clamped to [0, 1]; 0 when
    /// maxLevel is 1 or less.
    float Progress(int levelNumber) const;

  private:
    int Blend(const IntRange& range, const AnimationCurve& curve, int levelNumber) const;
};

}  // namespace em
