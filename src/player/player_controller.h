#pragma once
// The runner: a path follower carries the character along the level's track at the forward
// speed, and every physics step the horizontal drag of the finger becomes the follower's
// smoothed lateral offset (clamped between two limits) and, optionally, a yaw of the visual.
// The game-state hooks switch it on and off; a failed mining gate knocks it back.
//
//   {"type": "PlayerController", "characterForwardSpeed": {"asset": "ForwardSpeed"},
//    "_splineFollowerRoot": {"ref": "."}, "_splineFollowerRootNoOffset": {"ref": "/Follow"},
//    "furthestLeftOffset": -2.5, "furthestRightOffset": 2.5, "playerArtTransform": {"ref":
//    "Visual"}, "rotatePlayerTowardsDirection": true, "rotationSpeed": 0.6, "minRotationY": -35,
//    "maxRotationY": 35}

#include <glm/glm.hpp>

#include "foundations/typed_data.h"
#include "platform/core/scene_singleton.h"
#include "platform/core/transform.h"
#include "platform/spline/path_follower.h"
#include "platform/tween/tween_engine.h"

namespace em {

template <class T>
class TypeBuilder;

/// One record of the on-screen joystick; all zero is its cleared state.
struct JoystickInput {
    /// The stick's deflection, -1..1 on each axis.
    glm::vec2 joystick{0.0f};
    glm::vec2 positionInRect{0.0f};
    float radius = 0.0f;
    float orientationAngle = 0.0f;
    bool active = false;
    static void Reflect(TypeBuilder<JoystickInput>& t);
};

class PlayerController : public SceneSingleton<PlayerController> {
  public:
    static void Reflect(TypeBuilder<PlayerController>& t);

    // Editor-set --------------------------------------------------------------------------
    /// Lateral offset per unit of normalised drag.
    float horizontalInputSensitivity = 0.03f;
    /// The forward speed given to the follower when the run begins and after a knock-back.
    FloatScriptableData* characterForwardSpeed = nullptr;
    /// Carries the character along the path; its lateral offset is the steering.
    Ref<PathFollower> _splineFollowerRoot;
    /// Follows the same path without offset.
    Ref<PathFollower> _splineFollowerRootNoOffset;
    /// Lateral offset limits, world units (left is the smaller).
    float furthestLeftOffset = -2.5f;
    float furthestRightOffset = 2.5f;
    /// The character's visual, yawed by the drag.
    Ref<Transform> playerArtTransform;
    bool rotatePlayerTowardsDirection = false;
    /// Yaw degrees per unit of drag, before the factor 1000.
    float rotationSpeed = 1.0f;
    float minRotationY = -30.0f;
    float maxRotationY = 30.0f;

    // Run time ----------------------------------------------------------------------------
    /// The last joystick record; kept and cleared, not used for steering.
    JoystickInput _input;
    /// The raw horizontal drag of the last physics step, in screen widths.
    float deltaX = 0.0f;
    /// The trailing normalised pointer x.
    float _lastX = 0.0f;
    /// deltaX smoothed over time; drives the offset.
    float deltaXLerp = 0.0f;
    /// The last normalised pointer position (x, y, 0).
    glm::vec3 currentMousePos{0.0f};
    /// Steering allowed (Player::Move, Ending_Move).
    bool canMove = false;

    void OnFirstFrame() override;
    void OnPhysicsStep() override;

    // Game-state hooks (wired to state listeners) -------------------------------------------
    /// Follower stopped and off, controller off.
    void OnLevelLoaded();
    /// Clears the joystick record, switches controller and follower on at the forward speed.
    void OnGameEnter();
    void OnEndSequenceReached();
    void OnWinEnter();
    void OnLoseEnter();
    void OnJoystickDataChanged(const JoystickInput& input) { _input = input; }
    void OnScreenTouchedChanged(bool touched);

    // Track ---------------------------------------------------------------------------------
    /// Switches the follower on, gives it `spline` and rebuilds the path's samples now.
    void AttachToSpline(SplineTrack* spline);
    /// Places the follower at `percent` (0..1) without firing triggers, offsets zeroed; the
    /// visual's rotation is reset when asked.
    void MoveTo(double percent, bool resetArtRotation);
    /// MoveTo(percent, true), for callback lists.
    void MoveTo(double percent) { MoveTo(percent, true); }
    /// Steering withdrawn and both followers off (the end-of-level sequence moves the player).
    void Ending_Move();
    /// The knock-back of a failed mining gate: speed -2 at once, back to the forward speed over
    /// 0.5 s. Any later speed change (halt, win, loss, end) ends the recovery.
    void HitWall();
    /// Sets the follower's speed, ending a knock-back recovery that would otherwise override it
    /// (a mining halt goes through here).
    void SetFollowSpeed(float speed);
    /// The knock-back recovery is running.
    bool IsRecovering() const { return knockBack_.IsActive(); }

    /// The normalised pointer position, 0..1 across the screen: the first touch, or the pointer
    /// itself when no touch is down (a mouse).
    static glm::vec2 NormalisedPointer();

  private:
    void SetSplineFollowerOffset(float drag);
    void ControlRotation(float offsetAmplitude);
    void Stop();
    float ForwardSpeed() const;
    TweenHandle knockBack_;
    bool heldLastStep_ = false;  // the finger was down at the last physics step
};

}  // namespace em
