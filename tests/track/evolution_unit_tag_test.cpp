#include "track/evolution_unit_tag.h"

#include <gtest/gtest.h>

#include <memory>

#include "foundations/bank_test_util.h"
#include "platform/core/game_object.h"
#include "platform/engine/engine.h"
#include "player/player.h"

namespace em {
namespace {

// A player holding a units asset, and a tag showing them with its label on a child object.
class EvolutionUnitTagTest : public ::testing::Test {
  protected:
    EvolutionUnitTagTest() {
        units->OnAssetEnable();
        GameObject* p = GameObject::Create("Player");
        p->SetActive(false);
        p->AddComponent<Player>()->playerEvolutionUnitData = units.get();
        p->SetActive(true);
        tagObject->SetActive(false);
        tag = tagObject->AddComponent<EvolutionUnitTag>();
        tag->priceText =
            GameObject::Create("Label", &tagObject->GetTransform())->AddComponent<TextLabel>();
        tag->meshRenderer = tagObject->AddComponent<MeshRenderer>();
        tag->neutralColor = {0.5f, 0.5f, 0.5f, 1};
        tagObject->SetActive(true);
    }
    Color TagColor() const { return tag->meshRenderer->GetMaterial().GetColor("_BaseColor"); }
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(1.0 / 60.0);
    }

    Engine engine;
    std::unique_ptr<IntScriptableData> units =
        test::MakeAsset<IntScriptableData>(test::UniqueKey("Units"));
    GameObject* tagObject = GameObject::Create("Tag");
    EvolutionUnitTag* tag = nullptr;
};

TEST_F(EvolutionUnitTagTest, ShowsThePlayersUnitsAndTintsBySignOfTheChange) {
    EXPECT_EQ(TagColor(), tag->neutralColor);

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
        RunFrames(20);  // 0.33 s, past the 0.25 s tint
        const Color c = TagColor();
        EXPECT_NEAR(c.r, t.expected.r, 1e-4f);
        EXPECT_NEAR(c.g, t.expected.g, 1e-4f);
        EXPECT_NEAR(c.b, t.expected.b, 1e-4f);
    }
}

// The tag leaves the end screens (hidden, even mid-tint) and comes back neutral with the units
// of the new level: the shaft's red belongs to the run that ended.
TEST_F(EvolutionUnitTagTest, HiddenAtTheLevelsEndAndShownNeutralWithTheNewUnits) {
    RunFrames(1);

    tag->PriceChangeAnimation(-5);
    RunFrames(8);  // halfway to red
    ASSERT_NE(TagColor(), tag->neutralColor);
    tag->SetShown(false);
    EXPECT_FALSE(tagObject->ActiveSelf());
    EXPECT_FALSE(tag->priceText->GetGameObject().ActiveInHierarchy());

    units->SetValue(40);
    tag->SetShown(true);
    EXPECT_TRUE(tagObject->ActiveSelf());
    EXPECT_EQ(tag->priceText->text, "40$");
    RunFrames(30);
    EXPECT_EQ(TagColor(), tag->neutralColor);
    // The next change tints again, even to the colour the last run ended on.
    tag->PriceChangeAnimation(-5);
    RunFrames(20);
    const Color c = TagColor();
    EXPECT_NEAR(c.r, tag->negativeColor.r, 1e-4f);
    EXPECT_NEAR(c.g, tag->negativeColor.g, 1e-4f);
}

}  // namespace
}  // namespace em
