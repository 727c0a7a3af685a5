/*
 * Builds a life bar and a pool of damage labels in code, then checks what the bar shows as frames
 * pass. A hit enters through SetLife, which updates the text, starts the blink and the fill, holds
 * the trail back, and takes a label from the pool found through a shared GameobjectPoolRef asset.
 * The asset gets its pool when the setter wakes, so the pool object has to be awake before the
 * first hit. Labels are children of the damage point while they show and leave it when they
 * return. Number formatting is tested separately, without an engine.
 */
#include "feedback/life_feedback.h"

#include <gtest/gtest.h>

#include "feedback/feedback_types.h"
#include "foundations/bank_test_util.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/platform_types.h"
#include "platform/pool/pool_component.h"
#include "platform/render/renderers.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "utils/gameobject_pool_ref.h"
#include "utils/utils_types.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

/// A bar as the demo scene builds it, with damage labels from a pool.
class LifeFeedbackTest : public ::testing::Test {
  protected:
    // Builds in dependency order: the label template, then the pool that copies it, then the bar
    // that draws from the pool. The pool and bar objects are both inactive while their fields are
    // filled, because their components read those fields once awake.
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        RegisterUtilsTypes();
        GameObject* label = storage.CreateObject("DamageLabel");
        label->AddComponent<RectTransform>();
        auto* labelGroup = label->AddComponent<CanvasGroup>();
        auto* labelText = label->AddComponent<Text>();
        auto* damage = label->AddComponent<DamageFeedback>();
        damage->numberText = labelText;
        damage->canvasGroup = labelGroup;
        // The asset is the one link between bar and pool: the setter below writes the pool into
        // it, and the bar gets the same asset further down.
        poolRef = test::MakeAsset<GameobjectPoolRef>("DamagePool");
        GameObject* pools = GameObject::Create("DamageLabelPool");
        pools->SetActive(false);
        pool = pools->AddComponent<ObjectPoolComponent>();
        pool->prototype = TemplateRef(label, "templates/damage_label.json");
        pools->AddComponent<GameobjectPoolRefSetter>()->poolRef = poolRef.get();
        pools->SetActive(true);

        GameObject* hud = GameObject::Create("Hud");
        hud->AddComponent<Canvas>();
        GameObject* bar = GameObject::Create("Bar", &hud->GetTransform());
        bar->SetActive(false);
        bar->AddComponent<RectTransform>();
        group = bar->AddComponent<CanvasGroup>();
        group->alpha = 1.0f;
        life = bar->AddComponent<LifeFeedbackController>();
        GameObject* bg = GameObject::Create("Background", &bar->GetTransform());
        fill = MakeFill("Fill", bg);
        trail = MakeFill("Trail", bg);
        GameObject* text = GameObject::Create("Value", &bg->GetTransform());
        text->AddComponent<RectTransform>();
        point = GameObject::Create("DamagePoint", &bar->GetTransform());
        point->AddComponent<RectTransform>();
        life->damageFeedbackPoolRef = poolRef.get();
        life->damageFeedbackPoint = &point->GetTransform();
        life->barBG = &bg->GetTransform();
        life->fillImageRect = fill->GetGameObject().GetComponent<RectTransform>();
        life->fillImage = fill;
        life->delayedFillImageRect = trail->GetGameObject().GetComponent<RectTransform>();
        life->canvasGroup = group;
        life->lifeText = text->AddComponent<Text>();
        life->lifeBarColor = {0, 1, 0, 1};
        life->blinkColor = {1, 1, 1, 1};
        bar->SetActive(true);
    }
    // Anchors from 0 to 1 stretch the image over its parent, which is a full bar. The bar's
    // fraction is then expressed by anchorMax.x alone, the value FillX and TrailX read.
    Image* MakeFill(const char* name, GameObject* parent) {
        GameObject* o = GameObject::Create(name, &parent->GetTransform());
        auto* rect = o->AddComponent<RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        return o->AddComponent<Image>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    float FillX() const { return fill->GetGameObject().GetComponent<RectTransform>()->anchorMax.x; }
    float TrailX() const {
        return trail->GetGameObject().GetComponent<RectTransform>()->anchorMax.x;
    }
    // Returns the texts in child order. A label that went back to the pool is no longer a child of
    // the point, so an empty list means that none is showing.
    std::vector<std::string> Labels() const {
        std::vector<std::string> shown;
        for (Transform* c : point->GetTransform().Children())
            shown.push_back(c->GetGameObject().GetComponent<Text>()->text);
        return shown;
    }

    // Declared before the storage scene, so it is constructed before that scene and destroyed
    // after it.
    Engine engine;
    Scene storage{"Templates", true};
    ObjectPoolComponent* pool = nullptr;
    std::unique_ptr<GameobjectPoolRef> poolRef;
    CanvasGroup* group = nullptr;
    LifeFeedbackController* life = nullptr;
    Image* fill = nullptr;
    Image* trail = nullptr;
    GameObject* point = nullptr;
};

TEST_F(LifeFeedbackTest, AHitMovesTheFillAtItsSpeedTheTrailAfterItsDelayAndFloatsTheLoss) {
    EXPECT_EQ(group->alpha, 0.0f) << "the bar starts transparent";
    life->Init(100);
    EXPECT_EQ(life->lifeText->text, "100");
    life->SetLife(0.8f, 80);
    EXPECT_EQ(life->lifeText->text, "80");
    EXPECT_EQ(fill->color, (Color{1, 1, 1, 1})) << "the blink starts at blinkColor";
    // The number is the difference between the old and new life values, 100 - 80, and not the
    // bar's fraction.
    EXPECT_EQ(Labels(), std::vector<std::string>{"20"});

    Frames(2);  // 0.2 of the bar at 5 per second takes 0.04 s
    EXPECT_NEAR(FillX(), 1.0f - 5.0f * 2.0f / 60.0f, 1e-4f) << "at 5 anchor units per second";
    // A third full step would travel 0.25 in total and overshoot, so the fill has to stop at its
    // target of 0.8.
    Frames(1);
    EXPECT_NEAR(FillX(), 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(TrailX(), 1.0f) << "the trail waits";
    // This makes 18 frames since the hit, exactly the 0.3 s of the blink but short of the 30
    // frames the trail waits.
    Frames(15);
    EXPECT_NEAR(fill->color.r, 0.0f, 1e-4f) << "blinked back to lifeBarColor in 0.3 s";
    EXPECT_FLOAT_EQ(TrailX(), 1.0f);
    Frames(15);  // 0.55 s: the trail moved after its 0.5 s delay
    EXPECT_NEAR(TrailX(), 0.8f, 1e-4f);

    life->SetLife(0.9f, 90);
    EXPECT_EQ(life->lifeText->text, "90");
    // Both outcomes are accepted because the first label may still be fading: 33 frames have run
    // and its 0.8 s takes 48. A second entry, such as "10", would mean that the heal made a label.
    EXPECT_TRUE(Labels().empty() || Labels() == std::vector<std::string>{"20"})
        << "a heal floats no number";
    EXPECT_EQ(pool->CreatedCount(), 1);
}

TEST_F(LifeFeedbackTest, LabelsGoBackWhenTheirFadeEndsSoRepeatedHitsReuseThem) {
    life->Init(100);
    for (int hit = 0; hit < 20; ++hit) {
        // The fraction stays at 0.5 while the value drops by 1 each time, from 100 to 99 and on,
        // so each pass is a new loss and asks for a label. The 60 frames let the previous label
        // return first.
        life->SetLife(0.5f, 99 - hit);
        Frames(60);  // the label fades out 0.8 s after it appeared
    }
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(pool->CreatedCount(), 1) << "one label, reused twenty times";
}

TEST_F(LifeFeedbackTest, HideReturnsTheLabelsStillShowingAfterItsFade) {
    LogCapture log;
    life->Init(100);
    life->Show();
    Frames(15);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f);
    // No frame runs between the three hits, so no label can return in time to be reused and the
    // pool has to make three.
    life->SetLife(0.9f, 90);
    life->SetLife(0.8f, 80);
    life->SetLife(0.7f, 70);
    EXPECT_EQ(Labels(), (std::vector<std::string>{"10", "10", "10"}));
    life->Hide(0.2f);
    Frames(13);
    EXPECT_EQ(Labels().size(), 3u);
    // Only 26 frames have passed since the hits, fewer than the 48 of a label's own fade, so it is
    // Hide that sends the labels back.
    Frames(13);  // 0.2 s delay + 0.2 s fade
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(pool->IdleCount(), 3);
    // The labels' own fade times pass in this stretch. A second return of the same label would
    // raise the idle count or log a warning.
    Frames(60);  // their own fades would have ended now: nothing is returned twice
    EXPECT_EQ(pool->IdleCount(), 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0u);
}

TEST_F(LifeFeedbackTest, TheAssetForgetsAPoolThatWasDestroyed) {
    EXPECT_EQ(poolRef->GetPool(), pool) << "filled by the setter as it woke";
    // Destroy takes effect as the frame runs, so the asset is read after one frame.
    Destroy(&pool->GetGameObject());
    Frames(1);
    EXPECT_EQ(poolRef->GetPool(), nullptr) << "a scene reload leaves nothing dangling";
    LogCapture log;
    life->Init(100);
    // The missing pool costs the label and logs an error, but must not stop the rest of SetLife.
    life->SetLife(0.5f, 50);
    EXPECT_TRUE(Labels().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no pool in this scene"));
    EXPECT_EQ(life->lifeText->text, "50") << "the bar itself still works";
}

TEST(DamageFBSetter, TruncatesTowardZero) {
    struct Case {
        float value;
        const char* shown;
    };
    // The cases sit where a conversion could go wrong: -0.5 must not print as "-0", 3e38 is far
    // beyond any integer type and prints the float's exact value, and -2147483648 is the lowest
    // 32-bit integer.
    const Case cases[] = {{-2.7f, "-2"},
                          {9.99f, "9"},
                          {0.0f, "0"},
                          {-0.5f, "0"},
                          {3e38f, "300000000549775575777803994281145270272"},
                          {-2147483648.0f, "-2147483648"}};
    for (const Case& c : cases)
        EXPECT_EQ(DamageFBSetter::Format(c.value), c.shown) << c.value;
}

}  // namespace
}  // namespace em
