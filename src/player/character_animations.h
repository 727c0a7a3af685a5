#pragma once
// The character's animation state machine driven by its measured motion: the local forward and
// sideways speeds become the float parameters "ForwardSpeed" and "SideSpeed" (0..1 and -1..1),
// moved toward their targets at a limited rate every frame; game events set its bools and
// triggers ("Attack", "GetHit", "Win", "IsDead", "IsDancing", "Grounded").
//
//   {"type": "CharacterAnimations", "velocityMode": "Transform",
//    "transformVelocity": {"ref": "."}, "animator": {"ref": "Visual"}}

#include <string>

#include <glm/glm.hpp>

#include "platform/anim/animator.h"
#include "platform/core/component.h"
#include "platform/physics/rigidbody.h"
#include "player/transform_velocity.h"

namespace em {

template <class T>
class TypeBuilder;

namespace Characters {

/// Where the character's motion is measured.
enum class VelocityMode { Transform = 0, Rigidbody = 1, Custom = 2 };

class CharacterAnimations : public Component {
  public:
    static void Reflect(TypeBuilder<CharacterAnimations>& t);

    VelocityMode velocityMode = VelocityMode::Transform;
    /// The source in Transform mode.
    Ref<Utils::TransformVelocity> transformVelocity;
    /// The source in Rigidbody mode.
    Ref<Rigidbody> body;
    /// The source in Custom mode, written by other components (x sideways, z forward).
    glm::vec3 customLocalVelocity{0.0f};
    /// The driven state machine.
    Ref<Animator> animator;
    /// Local forward speed (units/s) that maps to 1; 0 or less keeps the target at 0.
    float maxForwardSpeed = 10.0f;
    /// Local sideways speed that maps to ±1.
    float maxSideSpeed = 5.0f;
    /// Most a parameter may move per second, before the smoothing factor 19/34.
    float forwardSpeedDamping = 2.0f;
    float sideSpeedDamping = 2.0f;
    std::string forwardSpeedParameter = "ForwardSpeed";
    std::string sideSpeedParameter = "SideSpeed";

    VelocityMode GetVelocityMode() const { return velocityMode; }
    void SetVelocityMode(VelocityMode m) { velocityMode = m; }
    float MaxForwardSpeed() const { return maxForwardSpeed; }
    void SetMaxForwardSpeed(float v) { maxForwardSpeed = v; }
    float MaxSideSpeed() const { return maxSideSpeed; }
    void SetMaxSideSpeed(float v) { maxSideSpeed = v; }

    void OnFrame() override;

    // Game events; each does nothing without an animator -------------------------------------
    void Attack();
    /// The hit reaction (trigger "GetHit"): an obstacle or a failed mining gate.
    void GetHit();
    void SetWin(bool win);
    void SetDead(bool isDead);
    void SetDancing(bool dancing);
    void SetGrounded(bool grounded);
    /// Moves to another state machine, carrying "Win", "IsDead", "Grounded", "IsDancing",
    /// "Emotion" and both speeds over from the old one. Null does nothing.
    void SetAnimator(Animator* a);

    /// The local velocity of the current mode (zero for an unknown mode or a missing source).
    glm::vec3 LocalVelocity() const;
    /// One rate-limited smoothing step from `current` toward `target`: the critically damped
    /// smoothing at a smoothing time of one frame, which moves 19/34 of the clamped gap.
    static float DampStep(float current, float target, float damping, float dt);
    /// The parameter targets for a local velocity: forward clamped to 0..1, side to -1..1.
    glm::vec2 Targets(const glm::vec3& local) const;
};

}  // namespace Characters
}  // namespace em
