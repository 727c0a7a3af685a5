/*
 * Connects the integer label to the shared label logic: how a count is tweened, rounded and
 * stored. Tween steps and direct writes pass through UpdateText, which calls UpdateCurrentValue
 * here, so the offset is added in one place. Counts therefore run on bound values, without the
 * offset.
 */
#include "ui/data_text.h"

#include "foundations/polymorphic_codec.h"
#include "platform/content/reflection.h"
#include "platform/tween/transform_tweens.h"

namespace em {

void IntDataText::Reflect(TypeBuilder<IntDataText>& t) {
    t.Field("Text", &IntDataText::Text)
        .Field("Format", &IntDataText::Format)
        .Field("mode", &IntDataText::mode)
        .Field("data", &IntDataText::data)
        .Field("accessor", &IntDataText::accessor)
        .Field("animate", &IntDataText::animate)
        .Field("animateDuration", &IntDataText::animateDuration)
        .Field("offset", &IntDataText::offset)
        .Field("onValueChanged", &IntDataText::onValueChanged)
        .Operation("SetData", &IntDataText::SetData);
}

int IntDataText::RoundCount(float v) {
    // nearbyint follows the current rounding mode, which is to-nearest-even unless someone
    // changed it; say so rather than trust it.
    const double r = static_cast<double>(v);
    // floor keeps frac in [0, 1) for negatives too: 2.5 gives 2, 3.5 gives 4, -1.5 gives -2.
    const double down = std::floor(r);
    const double frac = r - down;
    double n = down;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(down, 2.0) != 0.0)) n = down + 1.0;
    return static_cast<int>(n);
}

TweenHandle IntDataText::CreateAnimateTween(int start, int end, float duration) {
    // The tween may outlive the label, so each step checks the reference first.
    Ref<IntDataText> self(this);
    return Tweens::Float(
        static_cast<float>(start), static_cast<float>(end), duration,
        [self](float v) {
            if (IntDataText* d = self.Get()) d->UpdateText(RoundCount(v));
        },
        this);
}

// With offset 1, a bound 4 is stored as 5; CountStart subtracts the offset again.
void IntDataText::UpdateCurrentValue(const int& v) {
    CurrentValue = v + offset;
    onValueChanged.Invoke(v + offset);
}

}  // namespace em
