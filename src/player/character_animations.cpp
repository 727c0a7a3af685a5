/*
 * Turns the character's local velocity into two smoothed animator floats each frame and passes
 * game events on to the same animator as triggers and bools. OnFrame takes the velocity from the
 * source chosen by velocityMode, scales it to targets and steps the animator's current values
 * toward them. The smoothed values are kept in the animator and not in this component, which is
 * why SetAnimator has to copy them when the animator changes.
 */
#include "player/character_animations.h"

#include <algorithm>

#include "platform/content/content.h"
#include "platform/core/time.h"
#include "utils/extensions.h"

namespace em::Characters {

namespace {
// Critically damped smoothing evaluated with a smoothing time of one frame and no start
// velocity moves this share of the (speed-limited) gap in that frame.
constexpr float kSmoothingShare = 19.0f / 34.0f;
}  // namespace

// The two speed parameter names can be set from content, while the names used by the event methods
// are fixed in the code.
void CharacterAnimations::Reflect(TypeBuilder<CharacterAnimations>& t) {
    t.Field("velocityMode", &CharacterAnimations::velocityMode)
        .Field("transformVelocity", &CharacterAnimations::transformVelocity)
        .Field("body", &CharacterAnimations::body)
        .Field("customLocalVelocity", &CharacterAnimations::customLocalVelocity)
        .Field("animator", &CharacterAnimations::animator)
        .Field("maxForwardSpeed", &CharacterAnimations::maxForwardSpeed)
        .Field("maxSideSpeed", &CharacterAnimations::maxSideSpeed)
        .Field("forwardSpeedDamping", &CharacterAnimations::forwardSpeedDamping)
        .Field("sideSpeedDamping", &CharacterAnimations::sideSpeedDamping)
        .Field("forwardSpeedParameter", &CharacterAnimations::forwardSpeedParameter)
        .Field("sideSpeedParameter", &CharacterAnimations::sideSpeedParameter)
        .Operation("Attack", &CharacterAnimations::Attack)
        .Operation("GetHit", &CharacterAnimations::GetHit)
        .Operation("SetWin", &CharacterAnimations::SetWin)
        .Operation("SetDead", &CharacterAnimations::SetDead)
        .Operation("SetDancing", &CharacterAnimations::SetDancing)
        .Operation("SetGrounded", &CharacterAnimations::SetGrounded)
        .Operation("SetAnimator", &CharacterAnimations::SetAnimator);
}

// With damping 2 and dt 0.02 the limit is 0.04, so a step from 0 toward 1 moves 0.04 * 19/34,
// about 0.022. Once the gap is within the limit, each step leaves 15/34 of it, so the value closes
// in without overshooting. Neither damping nor dt may be negative, because std::clamp needs its
// lower bound not to exceed its upper one.
float CharacterAnimations::DampStep(float current, float target, float damping, float dt) {
    const float limit = damping * dt;
    return current + kSmoothingShare * std::clamp(target - current, -limit, limit);
}

// With the default maxima, z = 5 and x = -10 give (0.5, -1). Moving backward gives forward 0. The
// tests for a positive maximum also prevent a division by zero.
glm::vec2 CharacterAnimations::Targets(const glm::vec3& local) const {
    const float forward =
        maxForwardSpeed > 0.0f ? std::clamp(local.z / maxForwardSpeed, 0.0f, 1.0f) : 0.0f;
    const float side = maxSideSpeed > 0.0f ? std::clamp(local.x / maxSideSpeed, -1.0f, 1.0f) : 0.0f;
    return {forward, side};
}

glm::vec3 CharacterAnimations::LocalVelocity() const {
    switch (velocityMode) {
        case VelocityMode::Transform:
            if (const Utils::TransformVelocity* v = transformVelocity.Get())
                return v->localVelocity;
            // A missing source counts as standing still, so the parameters ease down to 0 instead
            // of freezing at their last values.
            return glm::vec3(0.0f);
        case VelocityMode::Rigidbody:
            if (const Rigidbody* b = body.Get()) return PhysicsExtensions::LocalVelocity(*b);
            return glm::vec3(0.0f);
        case VelocityMode::Custom:
            return customLocalVelocity;
    }
    // Reached only when velocityMode holds a value outside the enum.
    return glm::vec3(0.0f);
}

void CharacterAnimations::OnFrame() {
    Animator* a = animator.Get();
    if (!a) return;
    const float dt = Time::DeltaTime();
    // A zero dt makes the step limit zero, so neither value could move.
    if (dt == 0.0f) return;
    const glm::vec2 target = Targets(LocalVelocity());
    a->SetFloat(forwardSpeedParameter,
                DampStep(a->GetFloat(forwardSpeedParameter), target.x, forwardSpeedDamping, dt));
    a->SetFloat(sideSpeedParameter,
                DampStep(a->GetFloat(sideSpeedParameter), target.y, sideSpeedDamping, dt));
}

void CharacterAnimations::Attack() {
    if (Animator* a = animator.Get()) a->SetTrigger("Attack");
}
void CharacterAnimations::GetHit() {
    if (Animator* a = animator.Get()) a->SetTrigger("GetHit");
}
// Unlike the triggers above, these bools hold their value until the matching setter is called
// again.
void CharacterAnimations::SetWin(bool win) {
    if (Animator* a = animator.Get()) a->SetBool("Win", win);
}
void CharacterAnimations::SetDead(bool isDead) {
    if (Animator* a = animator.Get()) a->SetBool("IsDead", isDead);
}
void CharacterAnimations::SetDancing(bool dancing) {
    if (Animator* a = animator.Get()) a->SetBool("IsDancing", dancing);
}
void CharacterAnimations::SetGrounded(bool grounded) {
    if (Animator* a = animator.Get()) a->SetBool("Grounded", grounded);
}

void CharacterAnimations::SetAnimator(Animator* a) {
    // A callback wired to a missing state machine must not cut the character off its own.
    if (!a) return;
    // Copying must come before the reassignment below, while the old animator can still be
    // reached. Without the copy, a dead or airborne character would take on whatever state the new
    // animator starts with. Attack and GetHit are not carried over.
    if (Animator* old = animator.Get(); old && old != a) {
        for (const char* name : {"Win", "IsDead", "Grounded", "IsDancing"})
            a->SetBool(name, old->GetBool(name));
        a->SetInteger("Emotion", old->GetInteger("Emotion"));
        a->SetFloat(forwardSpeedParameter, old->GetFloat(forwardSpeedParameter));
        a->SetFloat(sideSpeedParameter, old->GetFloat(sideSpeedParameter));
    }
    animator = a;
}

}  // namespace em::Characters
