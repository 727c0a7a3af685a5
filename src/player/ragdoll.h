#pragma once
// The character as physics: a list of limbs (a rigid body and its collider each) that are
// kinematic and collider-less while the state machine animates them, and live, physics-driven
// bodies once the ragdoll is switched on (the state machine stops). Joints on the limbs hold
// them together.
//
//   {"type": "Ragdoll", "animator": {"ref": "Visual"}, "layer": 9,
//    "ignoreLayers": [0], "parts": [{"body": {"ref": "Hips"}, "collider": {"ref": "Hips",
//    "component": "CapsuleCollider"}}]}

#include <vector>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace em {

template <class T>
class TypeBuilder;

namespace Utils {

class Ragdoll : public Component {
  public:
    /// One limb.
    struct RagdollPart {
        Ref<Rigidbody> body;
        Ref<Collider> collider;
        static void Reflect(TypeBuilder<RagdollPart>& t);
    };

    static void Reflect(TypeBuilder<Ragdoll>& t);

    /// Stopped while the ragdoll is on.
    Ref<Animator> animator;
    /// The physics layer FindBodies gives the limbs.
    int layer = 0;
    /// Layers the limbs pass through once the ragdoll is on (say the runner's own collider and
    /// the track's trigger volumes): `layer` stops colliding with each while this component
    /// lives. Empty: the limbs meet everything.
    std::vector<int> ignoreLayers;
    std::vector<RagdollPart> parts;

    /// The first limb's collider is on; false without limbs.
    bool IsEnabled() const;
    /// On: state machine off, limbs dynamic with colliders. Off: the reverse.
    void SetIsEnabled(bool v);
    /// The limbs' bodies, in part order.
    std::vector<Rigidbody*> Bodies() const;
    /// The first limb's body; none without limbs.
    Rigidbody* Root() const;
    void Enable() { SetIsEnabled(true); }
    void Disable() { SetIsEnabled(false); }
    /// Every rigid body of the object and its children with a collider beside it becomes a
    /// limb, on `layer`; bodies without a collider are skipped.
    void FindBodies();

    /// Applies ignoreLayers to the world's layer matrix; OnDestroy gives the pairs back.
    void OnWake() override;
    void OnDestroy() override;

  private:
    /// Layers of ignoreLayers that were applied at wake (valid ones only).
    std::vector<int> ignored_;
};

}  // namespace Utils
}  // namespace em
