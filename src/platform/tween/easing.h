#pragma once
// Easing functions: map linear progress t in [0,1] to eased progress. Every easing returns
// exactly 0 at t = 0 and exactly 1 at t = 1, so a tween always lands on its end value; Back and
// Elastic leave [0,1] in between (overshoot), Bounce stays inside it.

#include <optional>
#include <string_view>

namespace em {

/// The easings content files and tweens can name. In = slow start, Out = slow end.
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Number of Ease values; Ease(i) for i in [0, kEaseCount) names every easing.
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

/// The easing a tween gets when none is given: OutQuad starts at full speed and settles
/// gently, which reads as responsive on touch (UI pops, pickups flying to the counter).
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// Eased progress for t in [0,1]; t outside is clamped first. Exact 0 at 0 and 1 at 1.
float Evaluate(Ease ease, float t);

/// The easing named exactly as its enumerator ("OutQuad"); nullopt for an unknown name.
std::optional<Ease> EaseFromName(std::string_view name);

/// The enumerator's name ("OutQuad"), the spelling content files use; static storage.
std::string_view EaseName(Ease ease);

}  // namespace em
