#include "utils/small_components.h"

#include <cmath>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/time.h"
#include "platform/physics/physics_system.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace em {

// InvokeAfterDelay ----------------------------------------------------------------------------

void InvokeAfterDelay::Reflect(TypeBuilder<InvokeAfterDelay>& t) {
    t.Field("delay", &InvokeAfterDelay::delay)
        .Field("onDelayOver", &InvokeAfterDelay::onDelayOver)
        .Operation("Call", &InvokeAfterDelay::Call);
}

void InvokeAfterDelay::OnEnable() {
    // The pending call is a sequence of this component, so disabling ends it.
    StartSequence(CallLater());
}

Sequence InvokeAfterDelay::CallLater() {
    co_await WaitSeconds{delay};
    Call();
}

void InvokeAfterDelay::Call() {
    onDelayOver.Invoke();
}

// AutoOrbitCamera -----------------------------------------------------------------------------

void AutoOrbitCamera::Reflect(TypeBuilder<AutoOrbitCamera>& t) {
    t.Field("speed", &AutoOrbitCamera::speed);
}

void AutoOrbitCamera::OnWake() {
    _orbit = GetGameObject().GetComponent<VirtualCamera>();
}

void AutoOrbitCamera::OnFrame() {
    if (VirtualCamera* orbit = _orbit.Get())
        orbit->orbitAngle = std::fmod(orbit->orbitAngle + speed * Time::DeltaTime(), 360.0f);
}

// RootMotionRedirect --------------------------------------------------------------------------

void RootMotionRedirect::Reflect(TypeBuilder<RootMotionRedirect>& t) {
    t.Field("body", &RootMotionRedirect::body).Operation("SetBody", &RootMotionRedirect::SetBody);
}

void RootMotionRedirect::OnWake() {
    _animator = GetGameObject().GetComponent<Animator>();
}

void RootMotionRedirect::SetBody(Rigidbody* rb) {
    body = rb;
}

void RootMotionRedirect::OnAnimatorMove(Animator& animator) {
    Rigidbody* rb = body.Get();
    Animator* a = _animator.Get();
    if (!rb || !a || !a->applyRootMotion) return;
    (void)animator;
    // The body's own pose (a kinematic body's transform is not written back by physics); when
    // no physics step has run since the last move, that move is still pending, so go on from
    // its target instead of losing a frame's motion.
    const uint64_t step = Time::State().physicsStepCount;
    glm::vec3 position;
    glm::quat rotation;
    if (hasTarget_ && step == targetStep_) {
        position = targetPosition_;
        rotation = targetRotation_;
    } else {
        const Pose pose = Physics::System().World().GetPose(rb->Body());
        position = pose.position;
        rotation = pose.rotation;
    }
    targetPosition_ = position + a->DeltaPosition();
    targetRotation_ = rotation * a->DeltaRotation();
    targetStep_ = step;
    hasTarget_ = true;
    rb->MovePosition(targetPosition_);
    rb->MoveRotation(targetRotation_);
}

}  // namespace em
