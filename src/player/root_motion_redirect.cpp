/*
 * Takes the Animator beside it at wake and, on each OnAnimatorMove call, adds that animator's
 * deltas to the body's current pose.
 */
#include "player/root_motion_redirect.h"

#include "platform/content/content.h"
#include "platform/core/game_object.h"

namespace em::Utils {

void RootMotionRedirect::Reflect(TypeBuilder<RootMotionRedirect>& t) {
    t.Field("body", &RootMotionRedirect::body).Operation("SetBody", &RootMotionRedirect::SetBody);
}

void RootMotionRedirect::OnWake() {
    _animator = GetGameObject().GetComponent<Animator>();
}

void RootMotionRedirect::OnAnimatorMove(Animator&) {
    Animator* a = _animator.Get();
    Rigidbody* b = body.Get();
    if (!a || !b || !a->applyRootMotion) return;
    const Transform& t = b->GetTransform();
    b->MovePosition(t.Position() + a->DeltaPosition());
    // Multiplying on the right applies the turn about the body's own axes, not the world's.
    b->MoveRotation(t.Rotation() * a->DeltaRotation());
}

}  // namespace em::Utils
