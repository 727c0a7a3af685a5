/*
 * Follows effect instances through VFXController: a request finds the first record of its kind,
 * reuses a pooled instance of that kind or clones the template, places it and plays it. A timed
 * return then stops the instance and appends it to the pool, unless the caller asked to hold it
 * and returns it itself. Lifetimes count game time, so the tests turn them into frames at 60 a
 * second and check on both sides of the end. The rule behind most cases is that an instance is
 * either out or in the pool once, never both.
 */
#include "feedback/vfx_controller.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "feedback/feedback_types.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/particles/particle_system.h"
#include "platform/platform_types.h"

namespace em {
namespace {

using FXs = VFXController::FXs;
constexpr double kFrame = 1.0 / 60.0;

/// A spawner with two kinds of template, each a one-shot burst, kept in a storage scene as
/// content keeps its templates.
class VFXControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterFeedbackTypes();
        hitBlock = MakeTemplate("HitBlockFx");
        explosion = MakeTemplate("ExplosionFx");
        GameObject* o = GameObject::Create("Vfx");
        vfx = o->AddComponent<VFXController>();
        // The order matters because the first record of a kind wins. The 9 s record would keep an
        // instance out far longer than these tests wait, so picking it by mistake shows up.
        vfx->_fxs = {Record(hitBlock, FXs::HitBlock, 0.4f), Record(explosion, FXs::Explosion, 1.0f),
                     Record(explosion, FXs::HitBlock, 9.0f)};  // a second HitBlock: unused
    }

    static VFXController::FX Record(TemplateRef prefab, FXs type, float playTime) {
        VFXController::FX fx;
        fx.prefab = std::move(prefab);
        fx.type = type;
        fx.playTime = playTime;
        return fx;
    }
    // The storage scene keeps the object and the returned reference points to it, so the scene has
    // to live as long as the templates are used.
    TemplateRef MakeTemplate(const std::string& name) {
        GameObject* proto = storage.CreateObject(name);
        auto* ps = proto->AddComponent<ParticleSystem>();
        ps->looping = false;
        ps->duration = 0.2f;
        return TemplateRef(proto, "templates/" + name + ".json");
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    // Walks the whole pool instead of stopping at the first match, so each call also checks that
    // the instance isn't listed twice.
    bool InPool(const GameObject* o) const {
        int count = 0;
        for (const auto& fx : vfx->Pool())
            if (fx.instance && &fx.instance->GetGameObject() == o) ++count;
        EXPECT_LE(count, 1) << "an instance is in the pool at most once";
        return count == 1;
    }

    Engine engine;
    Scene storage{"Templates", true};
    TemplateRef hitBlock, explosion;
    VFXController* vfx = nullptr;
};

TEST_F(VFXControllerTest, InstanceIsTheOneThatWokeLastAndNotADyingOne) {
    EXPECT_EQ(VFXController::Instance(), vfx);
    GameObject* second = GameObject::Create("Vfx2");
    auto* later = second->AddComponent<VFXController>();
    EXPECT_EQ(VFXController::Instance(), later);
    Destroy(second);
    // No frame has run since Destroy, so the object still exists. The first controller doesn't
    // take over again either: the result is null.
    EXPECT_EQ(VFXController::Instance(), nullptr) << "queued for destroy counts as absent";
}

TEST_F(VFXControllerTest, ClonesOncePlaysForItsLifetimeThenReusesTheEarliestReturned) {
    GameObject* a = vfx->SpawnFX(FXs::HitBlock, {1, 2, 3});
    Frames(6);  // 0.1 s
    GameObject* b = vfx->SpawnFX(FXs::HitBlock, {4, 5, 6});
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b) << "two requests within the lifetime make two instances";
    EXPECT_EQ(a->GetTransform().Position(), glm::vec3(1, 2, 3));
    EXPECT_EQ(a->GetTransform().Parent(), nullptr) << "a top-level object";
    EXPECT_TRUE(a->GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(a->GetTransform().Rotation(), glm::quat(1, 0, 0, 0));

    // The first instance is now at frame 24, the end of its 0.4 s, and the second at frame 18.
    // Each return runs on its own clock, counted from its own request.
    Frames(18);  // 0.4 s after a, 0.3 s after b
    EXPECT_TRUE(InPool(a));
    EXPECT_FALSE(InPool(b));
    EXPECT_FALSE(a->GetComponent<ParticleSystem>()->IsPlaying()) << "stopped on return";
    Frames(6);
    EXPECT_TRUE(InPool(b));
    ASSERT_EQ(vfx->Pool().size(), 2u);
    EXPECT_EQ(&vfx->Pool()[0].instance->GetGameObject(), a) << "appended in return order";

    // Both instances are free, so this shows which end of the pool is used: the front, where the
    // longest-waiting one sits.
    GameObject* c = vfx->SpawnFX(FXs::HitBlock, {0, 0, 9});
    EXPECT_EQ(c, a) << "the one returned first is reused first";
    EXPECT_EQ(c->GetTransform().Position(), glm::vec3(0, 0, 9));
    EXPECT_TRUE(c->GetComponent<ParticleSystem>()->IsPlaying());
    EXPECT_EQ(vfx->InstanceCount(), 2) << "no third instance";
}

TEST_F(VFXControllerTest, KindsMatchTheFirstTemplateAndOnlyTheirOwnPooledInstances) {
    GameObject* hit = vfx->SpawnFX(FXs::HitBlock, {});
    // Half a second is past 0.4 s and far short of 9 s, so finding the instance in the pool tells
    // which record was used.
    Frames(30);
    ASSERT_TRUE(InPool(hit)) << "the first HitBlock record (0.4 s), not the later 9 s one";
    GameObject* boom = vfx->SpawnFX(FXs::Explosion, {});
    EXPECT_NE(boom, hit) << "a pooled HitBlock never serves an Explosion";
    EXPECT_TRUE(InPool(hit));
    EXPECT_EQ(vfx->Pool().front().type, FXs::HitBlock);
    EXPECT_EQ(vfx->Pool().front().prefab, hitBlock) << "a pooled record keeps its template link";
}

// The cases run one after another on the same controller, and each ends with its instance back in
// the pool for the next. The checks fall one frame before and one frame after the expected end, so
// rounding can't decide them.
TEST_F(VFXControllerTest, LifetimeIsCustomTimeOrThePlayTimeInGameTime) {
    struct Case {
        float customTime;
        float timeScale;
        int framesOut;  // frames at 60 fps the instance stays out of the pool
    };
    const Case cases[] = {
        {0.0f, 1.0f, 24},  // 0 means the record's 0.4 s
        {1.5f, 1.0f, 90},  // 1.5 s of game time
        {0.0f, 0.5f, 48},  // slow motion stretches 0.4 s of game time to 0.8 s of real time
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "customTime " << c.customTime << " scale " << c.timeScale);
        Time::SetTimeScale(c.timeScale);
        // The null transform means that nothing is followed; it is passed to reach the custom time
        // behind it.
        GameObject* o = vfx->SpawnFX(FXs::HitBlock, {}, nullptr, c.customTime);
        Frames(c.framesOut - 1);
        EXPECT_FALSE(InPool(o));
        Frames(2);
        EXPECT_TRUE(InPool(o));
    }
    // Two seconds of real time pass without using up any of the 0.4 s. Once the scale is 1 again
    // the full 24 frames are still to come, so 25 are enough.
    Time::SetTimeScale(0.0f);
    GameObject* held = vfx->SpawnFX(FXs::HitBlock, {});
    Frames(120);
    EXPECT_FALSE(InPool(held)) << "no game time passes at time scale 0";
    Time::SetTimeScale(1.0f);
    Frames(25);
    EXPECT_TRUE(InPool(held));
}

TEST_F(VFXControllerTest, FollowKeepsTheOffsetAndStopsWhereTheFollowedObjectDied) {
    GameObject* runner = GameObject::Create("Runner");
    runner->GetTransform().SetPosition({0, 0, 10});
    // The offset is fixed at the request: (1, 0, 10) minus the runner's (0, 0, 10) is (1, 0, 0).
    // At the runner's last position, z = 20, the effect therefore stands at (1, 0, 20).
    GameObject* fx = vfx->SpawnFX(FXs::HitBlock, {1, 0, 10}, &runner->GetTransform(), 1.0f);
    for (int i = 1; i <= 10; ++i) {
        runner->GetTransform().SetPosition({0, 0, 10.0f + i});
        Frames(1);
    }
    EXPECT_EQ(fx->GetTransform().Position(), glm::vec3(1, 0, 20)) << "offset (1, 0, 0) kept";
    Destroy(runner);
    Frames(1);
    Frames(5);
    EXPECT_EQ(fx->GetTransform().Position(), glm::vec3(1, 0, 20)) << "stays where it was";
    EXPECT_FALSE(fx->GetComponent<ParticleSystem>()->IsPlaying()) << "stopped with the follow";
    // Losing the followed object stops the particles but doesn't shorten the lifetime. Only 16 of
    // the 60 frames have passed, so the instance is still out.
    EXPECT_FALSE(InPool(fx));
    Frames(50);
    EXPECT_TRUE(InPool(fx)) << "the timed return still brings it back after 1 s";
}

TEST_F(VFXControllerTest, NormalTurnsTheForwardAxisOfFreshAndPooledInstances) {
    const glm::vec3 normal = glm::normalize(glm::vec3(1, 1, 0));
    GameObject* fresh = vfx->SpawnFX(FXs::HitBlock, {}, normal);
    EXPECT_NEAR(glm::distance(fresh->GetTransform().Forward(), normal), 0.0f, 1e-5f);
    Frames(30);
    ASSERT_TRUE(InPool(fresh));
    // The pooled instance still has the old rotation, so it has to be turned again on reuse.
    // Straight down is also the awkward direction, parallel to the Y axis, where a look rotation
    // with Y as its up hint has no defined sideways axis.
    GameObject* reused = vfx->SpawnFX(FXs::HitBlock, {}, glm::vec3(0, -1, 0));
    ASSERT_EQ(reused, fresh);
    EXPECT_NEAR(glm::distance(reused->GetTransform().Forward(), glm::vec3(0, -1, 0)), 0.0f, 1e-5f);
}

TEST_F(VFXControllerTest, AnInstanceNeverGoesIntoThePoolTwice) {
    LogCapture log;
    // The caller gets the record itself and needs it to return the instance later. An empty result
    // means that nothing was started.
    std::optional<VFXController::FX> held = vfx->PlayUntillAction(FXs::HitBlock, {});
    ASSERT_TRUE(held);
    EXPECT_EQ(vfx->PendingReturnCount(), 0) << "plays until the caller returns it";
    Frames(60);
    EXPECT_FALSE(InPool(&held->instance->GetGameObject()));
    vfx->ReturnToPool(*held);
    // The second return finds the instance already listed, so it adds nothing and logs a warning.
    // Listed twice, one instance could serve two requests at once.
    vfx->ReturnToPool(*held);
    EXPECT_EQ(vfx->Pool().size(), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "already in the pool"));

    // The instance is handed out again with a timed return; the old record must not cut in.
    GameObject* again = vfx->SpawnFX(FXs::HitBlock, {});
    ASSERT_EQ(again, &held->instance->GetGameObject());
    // The old record points to the same instance, which is out again, so the pointer alone can't
    // tell the two uses apart. Accepting it would stop an effect that someone else has just
    // started.
    vfx->ReturnToPool(*held);
    EXPECT_TRUE(vfx->Pool().empty()) << "a record of an earlier hand-out is refused";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "handed out again"));
    Frames(25);
    EXPECT_EQ(vfx->Pool().size(), 1u) << "the timed return comes once";
}

TEST_F(VFXControllerTest, AKindWithoutATemplateLogsAndShowsNothing) {
    LogCapture log;
    // All three ways to request an effect have to fail without side effects: no instance is made
    // and no return is left waiting for one that doesn't exist.
    EXPECT_EQ(vfx->SpawnFX(FXs::Money, {}), nullptr);
    EXPECT_EQ(vfx->SpawnFx(FXs::Money, {}), nullptr);
    EXPECT_FALSE(vfx->PlayUntillAction(FXs::Money, {}));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "No such FX type Money"));
    EXPECT_EQ(vfx->PendingReturnCount(), 0);
    EXPECT_EQ(vfx->InstanceCount(), 0);
}

}  // namespace
}  // namespace em
