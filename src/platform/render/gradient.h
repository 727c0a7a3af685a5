#pragma once
// A colour gradient over 0..1 made of several keys, for lines and trails.

#include <vector>

#include "platform/core/color.h"

namespace em {

template <class T>
class TypeBuilder;

/// One key of a gradient: `color` at `time` (0..1 along the line).
struct GradientKey {
    float time = 0.0f;
    Color color;

    static void Reflect(TypeBuilder<GradientKey>& t);
};

/// Colours blended linearly between keys, in time order; before the first key its colour
/// holds, after the last key the last colour. Without keys it is white everywhere.
struct Gradient {
    std::vector<GradientKey> keys;

    /// The colour at t (keys need not be listed in order).
    Color Evaluate(float t) const;
    /// A gradient from `start` at 0 to `end` at 1.
    static Gradient TwoColors(const Color& start, const Color& end);

    static void Reflect(TypeBuilder<Gradient>& t);
};

}  // namespace em
