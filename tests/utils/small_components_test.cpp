/*
 * Tests a set of small components, mostly on a shared engine that is stepped by hand at 60 frames
 * per second. Contact listeners are called directly with made-up contacts, while delays, orbiting,
 * root motion and depth texture setup are judged by what has changed after a known number of
 * frames. The singleton and asset tests check who owns the instance and how unsuitable references
 * are handled.
 */
#include <gtest/gtest.h>

#include "../platform/anim/anim_test_support.h"
#include "foundations/bank_test_util.h"
#include "platform/anim/animation_codecs.h"
#include "platform/anim/animator_controller.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/platform_types.h"
#include "platform/render/camera.h"
#include "utils/contact_listeners.h"
#include "utils/depth_texture.h"
#include "utils/mono_singleton.h"
#include "utils/small_components.h"
#include "utils/utils_types.h"

namespace em {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class SmallComponentsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterPlatformTypes();
        RegisterUtilsTypes();
    }
    // Steps simulated time: 60 frames are one second at normal time scale, however long the test
    // really takes.
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.RunFrame(kFrame);
    }
    Engine engine;
};

TEST_F(SmallComponentsTest, TriggerListenersInvokeOnceForTheFirstMatchingTag) {
    auto* enter = GameObject::Create("Gate")->AddComponent<TriggerEnterListener>();
    int calls = 0;
    Collider* seen = nullptr;
    enter->onEnter.AddListener([&](Collider* c) {
        ++calls;
        seen = c;
    });
    GameObject* player = GameObject::Create("Player");
    auto* collider = player->AddComponent<BoxCollider>();
    struct Case {
        std::vector<std::string> tags;
        std::string tag;
        int calls;
    };
    // An empty tag list accepts any object. Otherwise one match anywhere in the list is enough,
    // and a tag listed twice still gives a single call.
    const Case cases[] = {
        {{}, "Untagged", 1},
        {{"Enemy", "Player"}, "Player", 1},
        {{"Player", "Player"}, "Player", 1},
        {{"Enemy", "Coin"}, "Player", 0},
    };
    for (const Case& c : cases) {
        calls = 0;
        enter->tags = c.tags;
        player->SetTag(c.tag);
        // Called directly, so no physics step or overlap is needed.
        enter->OnTriggerEnter(*collider);
        EXPECT_EQ(calls, c.calls) << "tag " << c.tag;
    }
    // The last case called nothing, so this pointer comes from an earlier one.
    EXPECT_EQ(seen, collider);
    auto* exit = GameObject::Create("Exit")->AddComponent<TriggerExitListener>();
    // The player still carries the tag "Player" from the last case, which does not match.
    exit->tags = {"Coin"};
    int exits = 0;
    exit->onExit.AddListener([&](Collider*) { ++exits; });
    exit->OnTriggerExit(*collider);
    EXPECT_EQ(exits, 0);

    auto* hit = GameObject::Create("Wall")->AddComponent<CollisionEnterListener>();
    hit->tags = {"Enemy", "Player"};
    std::vector<Collider*> hits;
    hit->onEnter.AddListener([&](Collider* c) { hits.push_back(c); });
    player->SetTag("Player");
    hit->OnCollisionEnter(Collision{collider, player});
    player->SetTag("Coin");
    // Same collider, but its object's tag is now outside the list; the tag is read at the moment
    // of contact.
    hit->OnCollisionEnter(Collision{collider, player});
    EXPECT_EQ(hits, std::vector<Collider*>{collider}) << "once for the tagged, never for the other";
}

TEST_F(SmallComponentsTest, InvokeAfterDelayRestartsOnEnableAndDisablingCancels) {
    GameObject* o = GameObject::Create("Delayed");
    // Kept inactive during setup, so the countdown begins only once the listener and the delay are
    // in place.
    o->SetActive(false);
    auto* d = o->AddComponent<InvokeAfterDelay>();
    int calls = 0;
    d->onDelayOver.AddListener([&] { ++calls; });
    d->delay = 0.5f;
    o->SetActive(true);
    // 20 frames are 0.33 s of the 0.5 s. The 30 frames while disabled would bring it past the end
    // if the countdown were still running.
    Frames(20);
    o->SetActive(false);
    Frames(30);
    EXPECT_EQ(calls, 0) << "disabled before the delay ended";
    o->SetActive(true);
    // 29 frames are 0.483 s, just short of the delay; two more make 0.517 s. Time left over from
    // the first attempt would make the call come early.
    Frames(29);
    EXPECT_EQ(calls, 0) << "the full delay again";
    Frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(SmallComponentsTest, AutoOrbitWrapsWithFmodAndStopsWithTime) {
    GameObject* o = GameObject::Create("Cam");
    auto* vcam = o->AddComponent<VirtualCamera>();
    auto* orbit = o->AddComponent<AutoOrbitCamera>();
    // One second adds 60 degrees at the default speed, so a single frame adds 1 degree.
    Frames(60);
    EXPECT_NEAR(vcam->orbitAngle, 60.0f, 0.01f);
    vcam->orbitAngle = 359.5f;
    // 359.5 + 1 = 360.5, which wraps to 0.5.
    Frames(1);
    EXPECT_NEAR(vcam->orbitAngle, 0.5f, 0.01f) << "wraps into [0, 360)";
    Time::SetTimeScale(0.0f);
    Frames(10);
    EXPECT_NEAR(vcam->orbitAngle, 0.5f, 0.01f);
    // Time has to run again, or the backward step below would not move the camera.
    Time::SetTimeScale(1.0f);
    orbit->speed = -60.0f;
    vcam->orbitAngle = 0.5f;
    // 0.5 - 1 = -0.5, and fmod leaves that as it is instead of turning it into 359.5.
    Frames(1);
    EXPECT_NEAR(vcam->orbitAngle, -0.5f, 0.01f) << "the remainder keeps the dividend's sign";
}

TEST(RootMotionRedirect, MovesTheBodyByTheAnimatorsDeltaOnlyWithBoth) {
    AnimatorController controller;  // outlives the engine, as content does
    Engine engine;
    RegisterPlatformTypes();
    RegisterUtilsTypes();
    // The clip walks 2 m along +Z per second, looping.
    AnimatorState walk;
    walk.name = "Walk";
    walk.clip = test::ClipFromJson(R"({"length": 1, "loop": true, "curves": [
        {"property": "localPosition.z", "keys": [[0, 0], [1, 2]]}]})");
    controller.states = {walk};
    ASSERT_TRUE(controller.Link().empty());
    GameObject* character = GameObject::Create("Character");
    auto* animator = character->AddComponent<Animator>();
    animator->applyRootMotion = true;
    auto* redirect = character->AddComponent<RootMotionRedirect>();
    animator->controller = &controller;
    // The controller is assigned after the component was added, so the animator has to be bound to
    // it again.
    animator->Rebind();

    GameObject* bodyObject = GameObject::Create("Body");
    bodyObject->AddComponent<SphereCollider>();
    auto* body = bodyObject->AddComponent<Rigidbody>();
    // A kinematic body is not moved by gravity, so any change in its position comes from the
    // redirect.
    body->SetKinematic(true);
    // Reads the pose from the physics world itself, not from the object's transform.
    auto bodyZ = [&] { return Physics::System().World().GetPose(body->Body()).position.z; };
    for (int i = 0; i < 30; ++i)
        engine.RunFrame(1.0 / 60.0);
    EXPECT_EQ(bodyZ(), 0.0f) << "no body set: nothing moves";
    EXPECT_EQ(character->GetTransform().Position(), glm::vec3(0)) << "the redirect took the motion";

    redirect->SetBody(body);
    // The clip is half way through after the first 30 frames, so this second crosses the loop
    // point. The jump from 2 back to 0 must not be taken for backward motion. The tolerance is
    // about two frames of walking at 0.033 m each.
    for (int i = 0; i < 60; ++i)
        engine.RunFrame(1.0 / 60.0);
    EXPECT_NEAR(bodyZ(), 2.0f, 0.07f) << "one second of walking, no frame's motion lost";
    animator->applyRootMotion = false;
    const float z = bodyZ();
    for (int i = 0; i < 30; ++i)
        engine.RunFrame(1.0 / 60.0);
    // Leaves room for about one frame of motion already handed to the body when root motion was
    // switched off.
    EXPECT_NEAR(bodyZ(), z, 0.05f) << "without root motion the body stays";
}

TEST_F(SmallComponentsTest, DepthTextureSwitchesItsCameraAtTheFirstFrame) {
    GameObject* o = GameObject::Create("Cam");
    auto* cam = o->AddComponent<Camera>();
    o->AddComponent<DepthTexture>();
    // Adding the component alone changes nothing; the switch waits for the first frame.
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::None);
    Frames(1);
    EXPECT_EQ(cam->depthTextureMode, DepthTextureMode::Depth);
}

struct Boss : MonoSingleton<Boss> {};

TEST_F(SmallComponentsTest, MonoSingletonKeepsTheFirstAndASecondDestroysItsObject) {
    GameObject* first = GameObject::Create("First");
    Boss* boss = first->AddComponent<Boss>();
    GameObject* second = GameObject::Create("Second");
    second->AddComponent<Boss>();
    EXPECT_EQ(Boss::Instance(), boss);
    // The whole object of the latecomer is marked for destruction as soon as the component is
    // added, before a frame runs.
    EXPECT_TRUE(second->IsDestroying());
    Frames(1);
    EXPECT_EQ(Boss::Instance(), boss);
    Destroy(first);
    Frames(1);
    EXPECT_FALSE(Boss::HasInstance()) << "nothing is made";
    GameObject* third = GameObject::Create("Third");
    // Inactive while keepAlive is set, because the flag has to be in place before activation makes
    // this the instance.
    third->SetActive(false);
    Boss* kept = third->AddComponent<Boss>();
    kept->keepAlive = true;
    third->SetActive(true);
    EXPECT_EQ(Boss::Instance(), kept);
    EXPECT_TRUE(third->KeepsAlive());
}

struct Tuning : AssetSingleton<Tuning> {
    int inits = 0;
    void OnInit() override { ++inits; }
};
struct Plain : DataAsset {};

TEST_F(SmallComponentsTest, InitializableReferenceInitsWhatItCanAndNamesTheRest) {
    // These owners must outlive the component's use of the assets, as its list holds raw pointers.
    auto tuning = test::MakeAsset<Tuning>("Tuning");
    auto plain = test::MakeAsset<Plain>("PlainAsset");
    auto* refs = GameObject::Create("Boot")->AddComponent<InitializableAssetReference>();
    // One entry of each kind: empty, initializable and not initializable.
    refs->references = {nullptr, tuning.get(), plain.get()};
    LogCapture log;
    refs->Init();
    EXPECT_EQ(tuning->inits, 1);
    EXPECT_EQ(Tuning::Instance(), tuning.get());
    // Just one error, so the empty entry is passed over silently and only the plain asset is
    // reported.
    EXPECT_EQ(log.Count(LogLevel::Error), 1u);
    EXPECT_TRUE(log.Contains(LogLevel::Error,
                             "Scriptable object PlainAsset does not implement interface "
                             "IInitializable"));
    refs->OnValidate();
    EXPECT_EQ(refs->references.size(), 2u) << "the plain asset is taken out, the empty kept";
}

}  // namespace
}  // namespace em
