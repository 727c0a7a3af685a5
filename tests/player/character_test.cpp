// The character components: animation parameters from motion, the measured velocity, the
// ragdoll switch and the ground ray.

#include <gtest/gtest.h>

#include <cmath>

#include "app/game_app.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "player/character_animations.h"
#include "player/ground_checker.h"
#include "player/ragdoll.h"
#include "player/transform_velocity.h"

namespace em {
namespace {

using Characters::CharacterAnimations;
using Characters::VelocityMode;

/// The parameters a character's state machine carries.
void MakeCharacterController(AnimatorController& c) {
    // The tests read and write these parameters by name, so a renamed entry must be changed in the
    // test bodies too.
    c.parameters = {
        {"ForwardSpeed", AnimatorParameterKind::Float}, {"SideSpeed", AnimatorParameterKind::Float},
        {"Win", AnimatorParameterKind::Bool},           {"IsDead", AnimatorParameterKind::Bool},
        {"IsDancing", AnimatorParameterKind::Bool},     {"Grounded", AnimatorParameterKind::Bool},
        {"Emotion", AnimatorParameterKind::Int},        {"Attack", AnimatorParameterKind::Trigger}};
    c.states.emplace_back();
    c.states.back().name = "Idle";
    // Linking comes last, once the parameters and the single state are in place.
    c.Link();
}

// The gap to the target is first limited to damping x dt, then 19/34 (about 0.559) of it is
// covered. For 0 to 1 with damping 2 and dt 0.016, the limit is 0.032 and the step 0.0179. In the
// second case the limit is 0.2, so the gap of 0.02 passes whole and 0.0112 is added.
TEST(CharacterAnimations, TheDampingStepMovesNineteenThirtyFourthsOfTheLimitedGap) {
    const struct {
        float current, target, damping, dt, expected;
    } cases[] = {
        {0.0f, 1.0f, 2.0f, 0.016f, 0.0179f},  // limited to 0.032, then 0.559 of it
        {0.5f, 0.52f, 2.0f, 0.1f, 0.5112f},   // a small gap closes by 56 %
        {0.8f, 0.0f, 2.0f, 0.016f, 0.7821f},  // downward alike
        {0.3f, 1.0f, 2.0f, 0.0f, 0.3f},       // no time, no change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_NEAR(CharacterAnimations::DampStep(c.current, c.target, c.damping, c.dt), c.expected,
                    1e-4f);
    }
}

// Targets returns forward in x and side in y, although the local velocity has forward in z and
// side in x. Forward is clamped to 0..1 and side to -1..1. For (-7.5, 0, 5) with limits 10 and 5,
// forward is 5 / 10 = 0.5 and side is -7.5 / 5 = -1.5, clamped to -1. A limit of zero yields 0
// instead of a division by zero.
TEST(CharacterAnimations, TargetsAreClampedAndASpeedLimitOfZeroGivesZero) {
    CharacterAnimations a;
    const struct {
        float maxForward, maxSide;
        glm::vec3 local;
        glm::vec2 target;
    } cases[] = {
        {10, 5, {0, 0, 20}, {1, 0}},       {10, 5, {-7.5f, 0, 5}, {0.5f, -1}},
        {10, 5, {2.5f, 0, -4}, {0, 0.5f}},  // backward running reads as standing
        {0, 5, {0, 0, 20}, {0, 0}},        {10, 0, {4, 0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        a.maxForwardSpeed = c.maxForward;
        a.maxSideSpeed = c.maxSide;
        const glm::vec2 t = a.Targets(c.local);
        EXPECT_FLOAT_EQ(t.x, c.target.x);
        EXPECT_FLOAT_EQ(t.y, c.target.y);
    }
}

// Registers the game types and fills the controller before the test body adds components. Tests
// hand the Animators a plain pointer to the shared controller, so it must stay in place while they
// exist.
class CharacterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        app::RegisterGameTypes();
        MakeCharacterController(controller);
    }
    // Declared before the engine, so it is destroyed after it and outlives the Animators that
    // point at it.
    AnimatorController controller;
    Engine engine;
};

TEST_F(CharacterTest, EachFrameMovesTheSpeedParametersTowardTheMotion) {
    GameObject* o = GameObject::Create("Character");
    auto* animator = o->AddComponent<Animator>();
    animator->controller = &controller;
    auto* anim = o->AddComponent<CharacterAnimations>();
    anim->animator = animator;
    anim->velocityMode = VelocityMode::Custom;
    // Both speeds are large enough for the gap to hit the step limit of 0.032, so the two
    // parameters move by the same 0.0179, with side going negative.
    anim->customLocalVelocity = {-10.0f, 0.0f, 20.0f};
    engine.RunFrame(0.016);
    EXPECT_NEAR(animator->GetFloat("ForwardSpeed"), 0.0179f, 1e-4f);
    EXPECT_NEAR(animator->GetFloat("SideSpeed"), -0.0179f, 1e-4f);
    Time::SetTimeScale(0.0f);
    engine.RunFrame(0.016);
    EXPECT_NEAR(animator->GetFloat("ForwardSpeed"), 0.0179f, 1e-4f) << "a stopped clock holds";
    // The time scale is set through a static call and not on the fixture's engine, so it is put
    // back to 1 before the test ends.
    Time::SetTimeScale(1.0f);
}

TEST_F(CharacterTest, EachModeReadsItsOwnSource) {
    GameObject* o = GameObject::Create("Character");
    o->AddComponent<SphereCollider>();
    auto* body = o->AddComponent<Rigidbody>();
    body->useGravity = false;
    auto* measured = o->AddComponent<Utils::TransformVelocity>();
    auto* anim = o->AddComponent<CharacterAnimations>();
    anim->body = body;
    anim->transformVelocity = measured;
    anim->customLocalVelocity = {1, 0, 2};
    // The frame runs before the speeds are written, because TransformVelocity measures during a
    // frame and would overwrite the value of 4 set by hand.
    engine.RunFrame(0.02);
    body->SetVelocity({0, 0, 3});
    measured->localVelocity = {0, 0, 4};
    // The sources hold different forward speeds, 4, 3 and 2, so reading the wrong one shows up at
    // once. The object is not rotated, so the body's world velocity equals its local one. The
    // value 7 is no named mode and must give zero.
    const struct {
        VelocityMode mode;
        float forward;
    } cases[] = {{VelocityMode::Transform, 4},
                 {VelocityMode::Rigidbody, 3},
                 {VelocityMode::Custom, 2},
                 {static_cast<VelocityMode>(7), 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        anim->velocityMode = c.mode;
        EXPECT_NEAR(anim->LocalVelocity().z, c.forward, 1e-4f);
    }
    anim->transformVelocity = nullptr;
    anim->velocityMode = VelocityMode::Transform;
    EXPECT_EQ(anim->LocalVelocity(), glm::vec3(0.0f)) << "a missing source reads as standing";
}

// SetAnimator copies the parameter values from the old Animator to the new one before driving it.
// Both use the same controller, so the names exist on either side. The copied values are distinct,
// or differ from the defaults, so a skipped or swapped parameter is noticed.
TEST_F(CharacterTest, MovingToAnotherStateMachineCarriesTheStateOverAndNullIsIgnored) {
    GameObject* o = GameObject::Create("Character");
    auto* first = o->AddComponent<Animator>();
    first->controller = &controller;
    GameObject* p = GameObject::Create("Other");
    auto* second = p->AddComponent<Animator>();
    second->controller = &controller;
    auto* anim = o->AddComponent<CharacterAnimations>();
    anim->animator = first;
    anim->SetDead(true);
    anim->SetWin(true);
    first->SetInteger("Emotion", 3);
    first->SetFloat("ForwardSpeed", 0.7f);
    first->SetFloat("SideSpeed", -0.2f);
    anim->SetAnimator(second);
    EXPECT_TRUE(second->GetBool("IsDead"));
    EXPECT_TRUE(second->GetBool("Win"));
    // IsDancing was not set on the first Animator, so it has to stay false on the second.
    EXPECT_FALSE(second->GetBool("IsDancing"));
    EXPECT_EQ(second->GetInteger("Emotion"), 3);
    EXPECT_FLOAT_EQ(second->GetFloat("ForwardSpeed"), 0.7f);
    EXPECT_FLOAT_EQ(second->GetFloat("SideSpeed"), -0.2f);
    anim->SetAnimator(nullptr);
    EXPECT_EQ(anim->animator.Get(), second) << "a missing state machine leaves the old one";
    // The attack must reach the second Animator, which shows that passing null did not disconnect
    // it. No frame runs in this test, so the trigger is still pending when it is read.
    anim->Attack();
    EXPECT_TRUE(second->GetBool("Attack"));

    CharacterAnimations* bare = GameObject::Create("Bare")->AddComponent<CharacterAnimations>();
    bare->SetDead(true);  // nothing to drive: nothing happens
    bare->Attack();
    // There is no old Animator to copy from here, so the new one is simply taken over.
    bare->SetAnimator(first);
    EXPECT_EQ(bare->animator.Get(), first);
}

TEST_F(CharacterTest, VelocityIsTheMoveOverTheFrameInWorldAndLocalAxes) {
    GameObject* o = GameObject::Create("Mover");
    // A yaw of 90 degrees turns the object's own +Z onto world +X, so the world and local readings
    // below must land on different axes.
    o->GetTransform().SetLocalEulerAngles({0, 90, 0});  // facing +X
    auto* v = o->AddComponent<Utils::TransformVelocity>();
    engine.RunFrame(0.02);
    EXPECT_EQ(v->velocity, glm::vec3(0.0f)) << "the first frame has nothing to compare with";
    // The move is along world +X: 0.1 units in 0.02 s is 5 units per second, which reads as local
    // z because the object faces that way.
    o->GetTransform().Translate({0.1f, 0, 0});
    engine.RunFrame(0.02);
    EXPECT_NEAR(v->velocity.x, 5.0f, 1e-3f);
    EXPECT_NEAR(v->localVelocity.z, 5.0f, 1e-3f) << "straight ahead in the object's own axes";
    EXPECT_NEAR(v->localVelocity.x, 0.0f, 1e-3f);

    // With the scale at zero the frame has no length although the object still moves. Dividing 0.1
    // by 0 would give infinity, so both velocities must keep their last finite values.
    Time::SetTimeScale(0.0f);
    o->GetTransform().Translate({0.1f, 0, 0});
    engine.RunFrame(0.02);
    EXPECT_NEAR(v->velocity.x, 5.0f, 1e-3f) << "a zero-length frame keeps the last velocity";
    EXPECT_TRUE(std::isfinite(v->localVelocity.z));
    Time::SetTimeScale(1.0f);
}

TEST_F(CharacterTest, ARagdollSwitchesLimbsBetweenAnimationAndPhysics) {
    GameObject* root = GameObject::Create("Character");
    auto* animator = root->AddComponent<Animator>();
    animator->controller = &controller;
    auto* ragdoll = root->AddComponent<Utils::Ragdoll>();
    ragdoll->animator = animator;
    ragdoll->layer = 9;

    // Without limbs: reads off, has no root, and enabling only stops the state machine.
    EXPECT_FALSE(ragdoll->IsEnabled());
    EXPECT_EQ(ragdoll->Root(), nullptr);
    ragdoll->Enable();
    EXPECT_FALSE(animator->Enabled());
    // Switches the Animator back on before the limbs are added.
    ragdoll->Disable();

    GameObject* hips = GameObject::Create("Hips", &root->GetTransform());
    hips->AddComponent<Rigidbody>();
    hips->AddComponent<CapsuleCollider>();
    GameObject* loose = GameObject::Create("Loose", &hips->GetTransform());
    loose->AddComponent<Rigidbody>();  // no collider: not a limb
    GameObject* leg = GameObject::Create("Leg", &hips->GetTransform());
    leg->AddComponent<Rigidbody>();
    leg->AddComponent<CapsuleCollider>();
    // Collects the children that have both a Rigidbody and a Collider, parent before child, and
    // puts them on the ragdoll's layer. Loose has no collider, so it is left out of the list and
    // stays on layer 0.
    ragdoll->FindBodies();
    ASSERT_EQ(ragdoll->parts.size(), 2u);
    EXPECT_EQ(ragdoll->Bodies(), (std::vector<Rigidbody*>{hips->GetComponent<Rigidbody>(),
                                                          leg->GetComponent<Rigidbody>()}));
    // The root is the first body found, the hips, from which the leg hangs.
    EXPECT_EQ(ragdoll->Root(), hips->GetComponent<Rigidbody>());
    EXPECT_EQ(leg->Layer(), 9);
    EXPECT_EQ(loose->Layer(), 0);

    // Starting with false and ending with false checks the switch both ways. When on, the Animator
    // is off, the bodies are not kinematic and the colliders are enabled. When off, all of that is
    // reversed, so animation and physics do not move the same limb together.
    for (const bool on : {false, true, false}) {
        SCOPED_TRACE(on);
        ragdoll->SetIsEnabled(on);
        EXPECT_EQ(ragdoll->IsEnabled(), on);
        EXPECT_EQ(animator->Enabled(), !on);
        for (Rigidbody* b : ragdoll->Bodies()) {
            EXPECT_EQ(b->isKinematic, !on);
            EXPECT_EQ(b->GetGameObject().GetComponent<Collider>()->Enabled(), on);
        }
    }
    EXPECT_TRUE(ragdoll->Enabled()) << "the component itself stays on";
}

// A limb dropped over two floors: one on a layer the ragdoll ignores, one below on its own.
TEST_F(CharacterTest, ARagdollsLimbsPassThroughTheIgnoredLayersWhileItLives) {
    const PhysicsWorld& world = Physics::System().World();
    // The box is 0.2 high, so it fills y from 0.9 to 1.1. A limb that collided with it would come
    // to rest at 1.0 + 0.1 + 0.2 = 1.3, well above zero.
    GameObject* upper = GameObject::Create("Upper");  // layer 0
    upper->GetTransform().SetPosition({0, 1.0f, 0});
    auto* upperBox = upper->AddComponent<BoxCollider>();
    upperBox->size = {4, 0.2f, 4};
    upperBox->RefreshShape();
    GameObject* lower = GameObject::Create("Lower");
    lower->SetLayer(9);
    lower->GetTransform().SetPosition({0, -1.0f, 0});
    auto* lowerBox = lower->AddComponent<BoxCollider>();
    lowerBox->size = {4, 0.2f, 4};
    lowerBox->RefreshShape();

    GameObject* root = GameObject::Create("Character");
    // While the root is inactive the ragdoll does not act on its settings, so layer, ignoreLayers
    // and parts can be filled in first. The layer check just before activation confirms that the
    // pair still collides.
    root->SetActive(false);  // it wakes with its fields set, as when loaded
    auto* ragdoll = root->AddComponent<Utils::Ragdoll>();
    ragdoll->layer = 9;
    ragdoll->ignoreLayers = {0, 40};  // 40 is no layer: reported and skipped
    GameObject* limb = GameObject::Create("Limb", &root->GetTransform());
    limb->SetLayer(9);
    limb->GetTransform().SetPosition({0, 2.0f, 0});
    // Kinematic until Enable hands the limb to physics, so it stays at its starting height of 2.0.
    limb->AddComponent<Rigidbody>()->isKinematic = true;
    limb->AddComponent<SphereCollider>()->radius = 0.2f;
    ragdoll->parts = {{limb->GetComponent<Rigidbody>(), limb->GetComponent<Collider>()}};
    EXPECT_TRUE(world.LayersCollide(9, 0));
    root->SetActive(true);
    EXPECT_FALSE(world.LayersCollide(9, 0));
    // Only the listed layers are ignored. The ragdoll's own layer must go on colliding, or the
    // limb would miss the lower floor too.
    EXPECT_TRUE(world.LayersCollide(9, 9));

    ragdoll->Enable();
    // 120 frames are two seconds, enough for the limb to fall 2.7 units and settle.
    for (int i = 0; i < 120; ++i)
        engine.RunFrame(1.0 / 60.0);
    const float y = limb->GetTransform().Position().y;
    EXPECT_LT(y, 0.0f) << "through the floor on the ignored layer";
    // The lower floor's centre, half its height and the sphere's radius add up to a resting height
    // of -0.7.
    EXPECT_NEAR(y, -1.0f + 0.1f + 0.2f, 0.05f) << "resting on the floor of its own layer";

    Destroy(root);
    // The destroyed object is cleaned up during a frame, so the layer pair is checked only after
    // one has run.
    engine.RunFrame(1.0 / 60.0);
    EXPECT_TRUE(world.LayersCollide(9, 0)) << "the pairs are given back with the ragdoll";
}

TEST_F(CharacterTest, GroundIsATaggedSolidColliderWithinTheRay) {
    GameObject* ground = GameObject::Create("Floor");
    // The box is one unit high, so its top lies at y = 0 and the heights below are distances from
    // feet to floor.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->size = {10, 1, 10};
    GameObject* feet = GameObject::Create("Feet");
    auto* checker = feet->AddComponent<Utils::GroundChecker>();
    checker->groundCheckPoint = &feet->GetTransform();
    engine.RunFrame(0.02);  // physics sees the floor

    const struct {
        const char* tag;
        float height;
        bool grounded;
    } cases[] = {
        {"Ground", 0.05f, true},
        {"Ground", 0.35f, true},
        {"Ground", 0.6f, false},  // the ray (0.5 from 0.1 above the feet) stops short
        {"Wall", 0.05f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.height));
        ground->SetTag(c.tag);
        // No frame runs between the move and the query, so the check must use the transform's
        // present position.
        feet->GetTransform().SetPosition({0, c.height, 0});
        EXPECT_EQ(checker->IsGrounded(), c.grounded);
    }
    // Without a check point there is nowhere to start the ray, and the answer is not grounded.
    checker->groundCheckPoint = nullptr;
    EXPECT_FALSE(checker->IsGrounded());
}

}  // namespace
}  // namespace em
