/*
 * Exposes the button animation settings to content and guards the one value that can break the
 * scaling. Validate reports a bad strength as a content problem, while Strength lets buttons keep
 * working with it at run time.
 */
#include "ui/button_animations.h"

#include <fmt/format.h>

#include "platform/content/codec.h"
#include "platform/content/reflection.h"
#include "platform/core/log.h"

namespace em {

void ButtonAnimations::Reflect(TypeBuilder<ButtonAnimations>& t) {
    t.Field("animStrength", &ButtonAnimations::animStrength)
        .Field("inputAnim", &ButtonAnimations::inputAnim)
        .Field("downAnimDuration", &ButtonAnimations::downAnimDuration)
        .Field("scaleWay", &ButtonAnimations::scaleWay)
        .Field("downEaseType", &ButtonAnimations::downEaseType)
        .Field("upAnimDuration", &ButtonAnimations::upAnimDuration)
        .Field("upEaseType", &ButtonAnimations::upEaseType)
        .Field("loopAnim", &ButtonAnimations::loopAnim)
        .Field("loopCurve", &ButtonAnimations::loopCurve)
        .Field("duration", &ButtonAnimations::duration)
        .Field("interval", &ButtonAnimations::interval);
}

float ButtonAnimations::Strength() const {
    if (animStrength > 0.0f) return animStrength;
    // The flag belongs to the asset, so buttons sharing it produce one warning between them. It is
    // mutable because this method is const.
    if (!warned_) {
        warned_ = true;
        Log::Warning(fmt::format("ButtonAnimations: animStrength {} is not above 0; buttons "
                                 "using it do not scale",
                                 animStrength),
                     this);
    }
    return 1.0f;
}

void ButtonAnimations::Validate(std::vector<std::string>& problems) const {
    // Written as a negated comparison so that NaN is reported too; animStrength <= 0 would let it
    // through.
    if (!(animStrength > 0.0f))
        problems.push_back(fmt::format(
            "animStrength must be above 0 (the button scales by it and by its inverse), not {}",
            animStrength));
}

}  // namespace em
