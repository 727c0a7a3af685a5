#include "track/evolution_unit_tag.h"

#include <algorithm>
#include <cmath>

#include "economy/unit_conversion.h"
#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/tween/color_tweens.h"
#include "player/player.h"

namespace em {

void EvolutionUnitTag::Reflect(TypeBuilder<EvolutionUnitTag>& t) {
    t.Field("neutralColor", &EvolutionUnitTag::neutralColor)
        .Field("positiveColor", &EvolutionUnitTag::positiveColor)
        .Field("negativeColor", &EvolutionUnitTag::negativeColor)
        .Field("priceText", &EvolutionUnitTag::priceText)
        .Field("meshRenderer", &EvolutionUnitTag::meshRenderer)
        .Field("tweenDuration", &EvolutionUnitTag::tweenDuration, {0, 60})
        .Field("tintStrength", &EvolutionUnitTag::tintStrength, {0, 1})
        .Field("warningColor", &EvolutionUnitTag::warningColor)
        .Operation("SetText", &EvolutionUnitTag::SetText)
        .Operation("PriceChangeAnimation", &EvolutionUnitTag::PriceChangeAnimation)
        .Operation("SetShown", &EvolutionUnitTag::SetShown);
}

void EvolutionUnitTag::OnWake() {
    if (MeshRenderer* r = meshRenderer.Get()) r->GetMaterial().SetColor(BaseColor, neutralColor);
}

void EvolutionUnitTag::SetText() {
    const Player* player = Player::Instance();
    const int units = player ? player->GetplayerEvolutionUnitDataValue() : 0;
    if (TextLabel* label = priceText.Get())
        label->SetText(UnitConversion::ConvertNumber(static_cast<float>(units)) + "$");
}

Color EvolutionUnitTag::TintFor(int change) const {
    const Color& full = change < 0 ? negativeColor : positiveColor;
    const float k = std::clamp(tintStrength, 0.0f, 1.0f);
    return {neutralColor.r + (full.r - neutralColor.r) * k,
            neutralColor.g + (full.g - neutralColor.g) * k,
            neutralColor.b + (full.b - neutralColor.b) * k,
            neutralColor.a + (full.a - neutralColor.a) * k};
}

void EvolutionUnitTag::PriceChangeAnimation(int change) {
    MeshRenderer* r = meshRenderer.Get();
    if (!r) return;
    // An adding gate changes the units every physics step: a tint already on its way to (or
    // at) the same colour goes on as it is, and a change of sign takes over from the colour
    // shown instead of racing the tint before.
    const Color to = TintFor(change);
    if (warning_) {  // the pulse goes on; the tint is taken when it ends
        tintTarget_ = to;
        return;
    }
    if (to == tintTarget_ && (tint_.IsActive() || r->GetMaterial().GetColor(BaseColor) == to))
        return;
    tint_.Kill();
    tintTarget_ = to;
    tint_ = Tweens::MaterialColor(*r, BaseColor, to, 0.25f);
}

void EvolutionUnitTag::SetWarning(bool on) {
    if (on == warning_) return;
    warning_ = on;
    warningTime_ = 0.0f;
    tint_.Kill();
    MeshRenderer* r = meshRenderer.Get();
    if (!on && r)
        r->GetMaterial().SetColor(BaseColor, tintTarget_.a > 0.0f ? tintTarget_ : neutralColor);
}

void EvolutionUnitTag::OnFrame() {
    if (!warning_) return;
    MeshRenderer* r = meshRenderer.Get();
    if (!r) return;
    warningTime_ += Time::DeltaTime();
    // Two and a half pulses a second, from neutral most of the way to the warning colour.
    const float k = std::clamp(tintStrength, 0.0f, 1.0f) *
                    (0.6f + 0.4f * std::sin(warningTime_ * 2.5f * 6.2831853f));
    r->GetMaterial().SetColor(BaseColor,
                              {neutralColor.r + (warningColor.r - neutralColor.r) * k,
                               neutralColor.g + (warningColor.g - neutralColor.g) * k,
                               neutralColor.b + (warningColor.b - neutralColor.b) * k, 1.0f});
}

void EvolutionUnitTag::SetShown(bool shown) {
    if (shown) {
        warning_ = false;
        // The last tint (the shaft's red) belongs to the run that ended.
        tint_.Kill();
        tintTarget_ = Color{0, 0, 0, 0};
        if (MeshRenderer* r = meshRenderer.Get())
            r->GetMaterial().SetColor(BaseColor, neutralColor);
        SetText();
    }
    GetGameObject().SetActive(shown);
}

}  // namespace em
