#include "track/evolution_unit_tag.h"

#include <gtest/gtest.h>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "player/player.h"

namespace em {
namespace {

TEST(EvolutionUnitTagTest, ShowsThePlayersUnitsAndTintsBySignOfTheChange) {
    Engine engine;
    auto units = test::MakeAsset<IntScriptableData>(test::UniqueKey("Units"));
    units->OnAssetEnable();
    GameObject* p = GameObject::Create("Player");
    p->SetActive(false);
    p->AddComponent<Player>()->playerEvolutionUnitData = units.get();
    p->SetActive(true);

    GameObject* o = GameObject::Create("Tag");
    o->SetActive(false);
    auto* tag = o->AddComponent<EvolutionUnitTag>();
    tag->priceText = o->AddComponent<TextLabel>();
    tag->meshRenderer = o->AddComponent<MeshRenderer>();
    tag->neutralColor = {0.5f, 0.5f, 0.5f, 1};
    o->SetActive(true);
    EXPECT_EQ(tag->meshRenderer->GetMaterial().GetColor("_BaseColor"), tag->neutralColor);

    struct Case {
        int units;
        const char* text;
    };
    for (const Case& c : {Case{0, "0$"}, Case{1999, "2K$"}, Case{2026, "2K$"}, Case{-3, "-3$"}}) {
        units->SetValue(c.units);
        tag->SetText();
        EXPECT_EQ(tag->priceText->text, c.text);
    }

    struct Tint {
        int change;
        Color expected;
    };
    for (const Tint& t :
         {Tint{-4, tag->negativeColor}, Tint{0, tag->positiveColor}, Tint{7, tag->positiveColor}}) {
        SCOPED_TRACE(t.change);
        tag->PriceChangeAnimation(t.change);
        for (int i = 0; i < 20; ++i)
            engine.RunFrame(1.0 / 60.0);  // 0.33 s, past the 0.25 s tint
        const Color c = tag->meshRenderer->GetMaterial().GetColor("_BaseColor");
        EXPECT_NEAR(c.r, t.expected.r, 1e-4f);
        EXPECT_NEAR(c.g, t.expected.g, 1e-4f);
        EXPECT_NEAR(c.b, t.expected.b, 1e-4f);
    }
}

// The tag leaves the end screens (hidden, even mid-tint) and comes back neutral with the units
// of the new level: the shaft's red belongs to the run that ended.
TEST(EvolutionUnitTagTest, HiddenAtTheLevelsEndAndShownNeutralWithTheNewUnits) {
    Engine engine;
    auto units = test::MakeAsset<IntScriptableData>(test::UniqueKey("Units"));
    units->OnAssetEnable();
    GameObject* p = GameObject::Create("Player");
    p->SetActive(false);
    p->AddComponent<Player>()->playerEvolutionUnitData = units.get();
    p->SetActive(true);
    GameObject* o = GameObject::Create("Tag");
    o->SetActive(false);
    auto* tag = o->AddComponent<EvolutionUnitTag>();
    tag->priceText = GameObject::Create("Label", &o->GetTransform())->AddComponent<TextLabel>();
    tag->meshRenderer = o->AddComponent<MeshRenderer>();
    tag->neutralColor = {0.5f, 0.5f, 0.5f, 1};
    o->SetActive(true);
    engine.RunFrame(1.0 / 60.0);

    tag->PriceChangeAnimation(-5);
    for (int i = 0; i < 8; ++i)  // halfway to red
        engine.RunFrame(1.0 / 60.0);
    ASSERT_NE(tag->meshRenderer->GetMaterial().GetColor("_BaseColor"), tag->neutralColor);
    tag->SetShown(false);
    EXPECT_FALSE(o->ActiveSelf());
    EXPECT_FALSE(tag->priceText->GetGameObject().ActiveInHierarchy());

    units->SetValue(40);
    tag->SetShown(true);
    EXPECT_TRUE(o->ActiveSelf());
    EXPECT_EQ(tag->priceText->text, "40$");
    for (int i = 0; i < 30; ++i)
        engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(tag->meshRenderer->GetMaterial().GetColor("_BaseColor"), tag->neutralColor);
    // The next change tints again, even to the colour the last run ended on.
    tag->PriceChangeAnimation(-5);
    for (int i = 0; i < 20; ++i)
        engine.RunFrame(1.0 / 60.0);
    const Color c = tag->meshRenderer->GetMaterial().GetColor("_BaseColor");
    EXPECT_NEAR(c.r, tag->negativeColor.r, 1e-4f);
    EXPECT_NEAR(c.g, tag->negativeColor.g, 1e-4f);
}

}  // namespace
}  // namespace em
