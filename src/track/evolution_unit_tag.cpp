#include "track/evolution_unit_tag.h"

#include "economy/unit_conversion.h"
#include "platform/content/reflection.h"
#include "platform/tween/color_tweens.h"
#include "player/player.h"

namespace em {

void EvolutionUnitTag::Reflect(TypeBuilder<EvolutionUnitTag>& t) {
    t.Field("neutralColor", &EvolutionUnitTag::neutralColor)
        .Field("positiveColor", &EvolutionUnitTag::positiveColor)
        .Field("negativeColor", &EvolutionUnitTag::negativeColor)
        .Field("priceText", &EvolutionUnitTag::priceText)
        .Field("meshRenderer", &EvolutionUnitTag::meshRenderer)
        .Field("tweenDuration", &EvolutionUnitTag::tweenDuration)
        .Operation("SetText", &EvolutionUnitTag::SetText)
        .Operation("PriceChangeAnimation", &EvolutionUnitTag::PriceChangeAnimation);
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

void EvolutionUnitTag::PriceChangeAnimation(int change) {
    if (MeshRenderer* r = meshRenderer.Get())
        Tweens::MaterialColor(*r, BaseColor, change < 0 ? negativeColor : positiveColor, 0.25f);
}

}  // namespace em
