#pragma once
// Sends the animation's root motion to a rigid body instead of the transform: each animator
// update moves the body by the clip's position delta and turns it by its rotation delta.
//
//   {"type": "RootMotionRedirect"}   (beside the Animator; SetBody from a callback)

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/physics/rigidbody.h"

namespace em {

template <class T>
class TypeBuilder;

namespace Utils {

class RootMotionRedirect : public Component, public RootMotionReceiver {
  public:
    static void Reflect(TypeBuilder<RootMotionRedirect>& t);

    void OnWake() override;
    void SetBody(Rigidbody* rb) { body = rb; }
    /// Moves `body` when both exist and the state machine applies root motion.
    void OnAnimatorMove(Animator& animator) override;

    Ref<Animator> _animator;
    Ref<Rigidbody> body;
};

}  // namespace Utils
}  // namespace em
