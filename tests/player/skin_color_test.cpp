/*
 * Drives a skin colour booth against a player rig and checks what it paints: its own visual and
 * sprays on waking, then the player's skin, the explosion particles, a haptic pulse and a change
 * event when the player's collider enters. The fixture supplies the skin material, burst and
 * collider and counts pulses and changes, so a test can tell one entry from two. Entries are
 * raised by calling the booth's trigger method directly, and frames are then run to let the skin
 * blend.
 */
#include "player/skin_color.h"

#include <gtest/gtest.h>

#include "foundations/bank_test_util.h"
#include "platform/physics/collider.h"
#include "platform/render/render_assets.h"
#include "platform/services/haptics.h"
#include "player_rig.h"

namespace em {
namespace {

class SkinColorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        skin = test::MakeAsset<MaterialAsset>(test::UniqueKey("Skin"));
        rig.player->skinMat = skin.get();
        rig.player->baseSkinColor = {1, 0.8f, 0.6f, 1};
        rig.player->OnWake();  // the skin was set after the player woke
        explosionFx = GameObject::Create("Burst")->AddComponent<ParticleSystem>();
        explosionFx->playOnAwake = false;
        explosionFx->Stop();
        explosionFx->GetGameObject().AddComponent<SkinColorExplosion>();
        playerCollider = rig.root->AddComponent<BoxCollider>();
        // The hook counts medium pulses and holds this fixture's address, so TearDown has to clear
        // it before the fixture dies.
        Haptics::SetDeviceHook([this](HapticKind k) { pulses += k == HapticKind::Medium; });
    }
    void TearDown() override {
        Haptics::SetDeviceHook({});
        rig.engine->ResetScene("Done");
    }
    SkinColorCustomisator* Booth(const Color& c, int slots) {
        GameObject* o = GameObject::Create("Booth");
        // Inactive until colour, visual and sprays are all in place, since the booth shows its
        // colour as soon as it wakes.
        o->SetActive(false);
        auto* r = o->AddComponent<MeshRenderer>();
        r->materials.resize(static_cast<size_t>(slots));
        auto* spray =
            GameObject::Create("Spray", &o->GetTransform())->AddComponent<ParticleSystem>();
        spray->playOnAwake = false;
        auto* b = o->AddComponent<SkinColorCustomisator>();
        b->mcolor = c;
        b->visualRenderer = r;
        b->mySprayfx = {spray};
        b->onColorChange.AddListener([this] { ++changes; });
        o->SetActive(true);
        return b;
    }
    Color Skin() const { return skin->GetColor("_BaseColor"); }

    test::PlayerRig rig;
    std::unique_ptr<MaterialAsset> skin;
    ParticleSystem* explosionFx = nullptr;
    Collider* playerCollider = nullptr;
    int pulses = 0;
    int changes = 0;
};

TEST_F(SkinColorTest, ABoothShowsItsColourOnItsSecondMaterialAndItsSprays) {
    const Color blue{0.2f, 0.5f, 1, 1};
    SkinColorCustomisator* booth = Booth(blue, 2);
    EXPECT_EQ(booth->visualRenderer->GetMaterial(1).GetColor("_BaseColor"), blue);
    EXPECT_EQ(booth->visualRenderer->GetMaterial(0).GetColor("_BaseColor"), (Color{1, 1, 1, 1}));
    EXPECT_EQ(booth->mySprayfx[0]->GetStartColor(), blue);
    rig.Frame();
    EXPECT_TRUE(booth->mySprayfx[0]->IsPlaying()) << "a spray that woke after the booth plays too";

    LogCapture log;
    // A list of one has no slot 1; the booth warns, yet its colour must still be found there.
    SkinColorCustomisator* thin = Booth(blue, 1);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "1 material")) << "a one-material visual is named";
    EXPECT_EQ(thin->visualRenderer->GetMaterial(1).GetColor("_BaseColor"), blue);
}

TEST_F(SkinColorTest, ThePlayerRunningThroughIsRepaintedEveryTimeAndOthersAreIgnored) {
    EXPECT_EQ(Skin(), (Color{1, 0.8f, 0.6f, 1})) << "the base colour from waking";
    const Color green{0.1f, 0.9f, 0.3f, 1};
    SkinColorCustomisator* booth = Booth(green, 2);

    Collider* stranger = GameObject::Create("Crate")->AddComponent<BoxCollider>();
    booth->OnTriggerEnter(*stranger);
    EXPECT_EQ(pulses, 0);
    EXPECT_EQ(changes, 0);

    for (int entry = 1; entry <= 2; ++entry) {
        SCOPED_TRACE(entry);
        // Stopped before each entry, so that playing afterwards proves this entry started the
        // burst and not the one before.
        explosionFx->Stop();
        booth->OnTriggerEnter(*playerCollider);
        EXPECT_EQ(pulses, entry);
        EXPECT_EQ(changes, entry);
        EXPECT_EQ(explosionFx->GetStartColor(), green);
        EXPECT_TRUE(explosionFx->IsPlaying());
        for (int i = 0; i < 8; ++i)  // 0.13 s: past the 0.11 s blend
            rig.Frame();
        EXPECT_EQ(Skin(), green);
    }
}

TEST_F(SkinColorTest, ASecondBoothWithinTheBlendTakesOverFromTheBlendedColour) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // White has green 1, red and blue have green 0, so over both blends the green channel can only
    // fall. A second blend that began again from white would push it back up.
    skin->SetColor("_BaseColor", {1, 1, 1, 1});
    SkinColorCustomisator* first = Booth(red, 2);
    SkinColorCustomisator* second = Booth(blue, 2);
    first->OnTriggerEnter(*playerCollider);
    // About half of the 0.11 s blend, so the skin is neither white nor red.
    rig.Frame(0.05);
    const Color between = Skin();
    EXPECT_GT(between.g, 0.0f);
    EXPECT_LT(between.g, 1.0f);
    second->OnTriggerEnter(*playerCollider);
    rig.Frame(0.01);
    EXPECT_LE(Skin().g, between.g + 1e-6f) << "no jump back to white";
    for (int i = 0; i < 10; ++i)
        rig.Frame();
    EXPECT_EQ(Skin(), blue);
}

}  // namespace
}  // namespace em
