/*
 * Fills a label with an upgrade's per-level figure each time the component is enabled, by
 * substituting the figure into a format string.
 */
#include "app/upgrade_effect_text.h"

#include <cmath>

#include "economy/upgrade_data.h"
#include "platform/content/reflection.h"
#include "platform/ui/text.h"

namespace em {

void UpgradeEffectText::Reflect(TypeBuilder<UpgradeEffectText>& t) {
    t.Field("upgrade", &UpgradeEffectText::upgrade)
        .Field("label", &UpgradeEffectText::label)
        .Field("format", &UpgradeEffectText::format);
}

std::string UpgradeEffectText::Describe(const std::string& format, float perLevel) {
    // Halves round away from zero, so 2.5 gives 3; an infinite or NaN figure shows as 0.
    const std::string figure = std::to_string(
        static_cast<long long>(std::lround(std::isfinite(perLevel) ? perLevel : 0.0f)));
    std::string out;
    for (size_t i = 0; i < format.size();) {
        // compare stops at the end of the string, so an unfinished "{0" there is copied as it
        // stands.
        if (format.compare(i, 3, "{0}") == 0) {
            out += figure;
            i += 3;
        } else {
            out += format[i++];
        }
    }
    return out;
}

void UpgradeEffectText::OnEnable() {
    if (!upgrade) return;
    if (Text* t = label.Get()) t->SetText(Describe(format, upgrade->increaseValuePerLevel));
}

void RegisterUpgradeEffectTypes() {
    RegisterComponent<UpgradeEffectText>("UpgradeEffectText");
}

}  // namespace em
