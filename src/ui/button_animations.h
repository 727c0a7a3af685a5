#pragma once
// How a button reacts to touch and how it pulses while idle: a data asset shared by buttons.
//
//   {"type": "ButtonAnimations", "animStrength": 1.1, "scaleWay": "Increase",
//    "loopCurve": [[0, 0], [0.5, 1], [1, 0]], "duration": 1, "interval": 1}

#include "platform/content/data_asset.h"
#include "platform/core/animation_curve.h"
#include "platform/tween/easing.h"

namespace em {

template <class T>
class TypeBuilder;

class ButtonAnimations : public DataAsset {
  public:
    static void Reflect(TypeBuilder<ButtonAnimations>& t);

    /// Which way a press scales the button.
    enum class ScaleWay { Decrease = 0, Increase = 1 };

    /// Scale factor of the touch reaction and of the idle pulse (above 0; 1 changes nothing).
    float animStrength = 1.1f;
    /// React to touch with a scale tween.
    bool inputAnim = true;
    /// Seconds of the press tween.
    float downAnimDuration = 0.1f;
    ScaleWay scaleWay = ScaleWay::Increase;
    Ease downEaseType = Ease::OutQuad;
    /// Seconds of the release tween.
    float upAnimDuration = 0.1f;
    Ease upEaseType = Ease::OutQuad;
    /// The buttons with this asset pulse while idle (each button can still turn its own off).
    bool loopAnim = true;
    /// Shape of one idle pulse: 0 is the small scale (S / strength), 1 the big one (S x strength).
    AnimationCurve loopCurve;
    /// Seconds of one idle pulse.
    float duration = 1.0f;
    /// Seconds of rest before each idle pulse.
    float interval = 1.0f;

    /// animStrength when it is usable, else 1 (no scaling) with one warning: a strength of 0
    /// would divide by zero and a negative one would mirror the button.
    float Strength() const;

    void Validate(std::vector<std::string>& problems) const override;

  private:
    mutable bool warned_ = false;
};

}  // namespace em
