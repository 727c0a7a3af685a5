#include "ui/data_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "economy/unit_conversion.h"
#include "foundations/polymorphic_codec.h"
#include "platform/content/reflection.h"
#include "platform/tween/transform_tweens.h"

namespace em {

namespace {
// nearbyint follows the current rounding mode, which is to-nearest-even unless someone changed
// it; say so rather than trust it.
double RoundHalfEven(double r) {
    const double down = std::floor(r);
    const double frac = r - down;
    if (frac > 0.5 || (frac == 0.5 && std::fmod(down, 2.0) != 0.0)) return down + 1.0;
    return down;
}
}  // namespace

void IntDataText::Reflect(TypeBuilder<IntDataText>& t) {
    t.Field("Text", &IntDataText::Text)
        .Field("Format", &IntDataText::Format)
        .Field("mode", &IntDataText::mode)
        .Field("data", &IntDataText::data)
        .Field("accessor", &IntDataText::accessor)
        .Field("animate", &IntDataText::animate)
        .Field("animateDuration", &IntDataText::animateDuration, {0.0f, 60.0f})
        .Field("easeType", &IntDataText::easeType)
        .Field("realTime", &IntDataText::realTime)
        .Field("offset", &IntDataText::offset)
        .Field("onValueChanged", &IntDataText::onValueChanged)
        .Field("compact", &IntDataText::compact)
        .Operation("SetData", &IntDataText::SetData)
        .Operation("CountTo", &IntDataText::CountTo)
        .Operation("ShowNow", &IntDataText::ShowNow);
}

int IntDataText::RoundCount(float v) {
    return static_cast<int>(RoundHalfEven(v));
}

int IntDataText::CountFigure(int start, int end, float p) {
    // In doubles from the distance: a float lerp of large figures (money past 16 million)
    // would land beside the figure, and the distance of two ints may not fit an int.
    const double distance = static_cast<double>(end) - static_cast<double>(start);
    const double v = static_cast<double>(start) + RoundHalfEven(distance * static_cast<double>(p));
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(v, lo, hi));  // an overshooting ease stays an int
}

TweenHandle IntDataText::CreateAnimateTween(int start, int end, float duration) {
    struct Body {
        Ref<IntDataText> self;
        int start;
        int end;
        void Apply(float p) {
            if (IntDataText* d = self.Get()) d->UpdateText(CountFigure(start, end, p));
        }
    };
    return Tweens::Engine()
        .StartBody(duration, Body{Ref<IntDataText>(this), start, end})
        .SetTarget(Tweens::KeyOf(*this))
        .SetLink(*this);
}

// With offset 1, a bound 4 is stored as 5; CountStart subtracts the offset again.
void IntDataText::UpdateCurrentValue(const int& v) {
    CurrentValue = v + offset;
    onValueChanged.Invoke(v + offset);
}

BoxedValue IntDataText::Shown() const {
    if (!compact) return BoxedValue(CurrentValue);
    return BoxedValue(UnitConversion::ConvertNumber(static_cast<float>(CurrentValue)));
}

}  // namespace em
