#include "player/player_controller.h"

#include <algorithm>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/tween/easing.h"
#include "platform/tween/transform_tweens.h"

namespace em {

namespace {

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

// The knock-back pushes the runner backward along the path at this speed, world units/s.
constexpr float kKnockBackSpeed = -2.0f;
constexpr float kKnockBackRecovery = 0.5f;

}  // namespace

void JoystickInput::Reflect(TypeBuilder<JoystickInput>& t) {
    t.Field("joystick", &JoystickInput::joystick)
        .Field("positionInRect", &JoystickInput::positionInRect)
        .Field("radius", &JoystickInput::radius)
        .Field("orientationAngle", &JoystickInput::orientationAngle)
        .Field("active", &JoystickInput::active);
}

void PlayerController::Reflect(TypeBuilder<PlayerController>& t) {
    t.Field("horizontalInputSensitivity", &PlayerController::horizontalInputSensitivity,
            {0, 10'000})
        .Field("characterForwardSpeed", &PlayerController::characterForwardSpeed)
        .Field("_splineFollowerRoot", &PlayerController::_splineFollowerRoot)
        .Field("_splineFollowerRootNoOffset", &PlayerController::_splineFollowerRootNoOffset)
        .Field("furthestLeftOffset", &PlayerController::furthestLeftOffset, {-100, 0})
        .Field("furthestRightOffset", &PlayerController::furthestRightOffset, {0, 100})
        .Field("playerArtTransform", &PlayerController::playerArtTransform)
        .Field("rotatePlayerTowardsDirection", &PlayerController::rotatePlayerTowardsDirection)
        .Field("rotationSpeed", &PlayerController::rotationSpeed, {0, 100})
        .Field("minRotationY", &PlayerController::minRotationY, {-180, 0})
        .Field("maxRotationY", &PlayerController::maxRotationY, {0, 180})
        .Operation("OnLevelLoaded", &PlayerController::OnLevelLoaded)
        .Operation("OnGameEnter", &PlayerController::OnGameEnter)
        .Operation("OnEndSequenceReached", &PlayerController::OnEndSequenceReached)
        .Operation("OnWinEnter", &PlayerController::OnWinEnter)
        .Operation("OnLoseEnter", &PlayerController::OnLoseEnter)
        .Operation("OnScreenTouchedChanged", &PlayerController::OnScreenTouchedChanged)
        .Operation("AttachToSpline", &PlayerController::AttachToSpline)
        .Operation("MoveTo",
                   static_cast<void (PlayerController::*)(double)>(&PlayerController::MoveTo))
        .Operation("Ending_Move", &PlayerController::Ending_Move)
        .Operation("HitWall", &PlayerController::HitWall)
        .Operation("SetFollowSpeed", &PlayerController::SetFollowSpeed);
}

// ---------------------------------------------------------------------------------------------
// Steering
// ---------------------------------------------------------------------------------------------

glm::vec2 PlayerController::NormalisedPointer() {
    // A mouse has no touch while only hovering; a held button without a touch reads the pointer.
    const glm::vec2 screen =
        Input::TouchCount() > 0 ? Input::GetTouch(0).position : Input::PointerPosition();
    glm::vec2 size(Input::ScreenSize());
    if (const Camera* cam = Camera::Main()) size = {cam->PixelWidth(), cam->PixelHeight()};
    return {size.x > 0 ? screen.x / size.x : 0.0f, size.y > 0 ? screen.y / size.y : 0.0f};
}

void PlayerController::OnFirstFrame() {
    // One finger steers; a second touch must not move the pointer the drag is measured from.
    Input::SetMultiTouchEnabled(false);
}

void PlayerController::OnPhysicsStep() {
    const float dt = Time::DeltaTime();
    // A press counts at the first step that sees the finger down: a frame too short for a
    // physics step would otherwise lose it, and the drag would be measured from where the
    // finger last lifted (the runner jumps across the road).
    const bool held = Input::GetPointer();
    const bool pressed = Input::GetPointerDown() || (held && !heldLastStep_);
    heldLastStep_ = held;
    if (pressed) {
        const glm::vec2 p = NormalisedPointer();
        _lastX = p.x;
        currentMousePos = {p.x, p.y, 0.0f};
    }
    float currentX = currentMousePos.x;
    if (held) {
        const glm::vec2 p = NormalisedPointer();
        currentMousePos = {p.x, p.y, 0.0f};
        currentX = p.x;
    }
    // At a 0.02 s step the trail covers 90 % of the finger's lead each step.
    const float trailing = currentX + (_lastX - currentX) * Clamp01(5.0f * dt);
    deltaX = currentMousePos.x - trailing;
    _lastX = trailing;
    deltaXLerp += (deltaX - deltaXLerp) * Clamp01(7.0f * dt);
    if (!canMove) return;
    SetSplineFollowerOffset(deltaXLerp);
    if (rotatePlayerTowardsDirection) ControlRotation(deltaX * 0.5f);
}

void PlayerController::SetSplineFollowerOffset(float drag) {
    PathFollower* f = _splineFollowerRoot.Get();
    if (!f) return;
    const float x = f->lateralOffset;
    const float y = f->verticalOffset;
    float target = x + horizontalInputSensitivity * drag;
    if (target > furthestRightOffset) target = furthestRightOffset;
    if (target < furthestLeftOffset) target = furthestLeftOffset;
    const float blend = Clamp01(33.0f * Time::DeltaTime());
    f->lateralOffset = x + (target - x) * blend;
    f->verticalOffset = y + (0.0f - y) * blend;
    // A halted follower does not place itself; the offset must still show.
    f->Place();
}

void PlayerController::ControlRotation(float offsetAmplitude) {
    Transform* art = playerArtTransform.Get();
    if (!art) return;
    const float yaw =
        std::clamp(rotationSpeed * 1000.0f * offsetAmplitude, minRotationY, maxRotationY);
    const glm::vec3 euler = art->LocalEulerAngles();
    const glm::quat target = EulerToQuat({euler.x, yaw, euler.z});
    glm::quat from = art->LocalRotation();
    // Normalised interpolation along the shorter way round.
    if (glm::dot(from, target) < 0.0f) from = -from;
    const float t = Clamp01(10.0f * Time::DeltaTime());
    art->SetLocalRotation(glm::normalize(from * (1.0f - t) + target * t));
}

// ---------------------------------------------------------------------------------------------
// Game-state hooks
// ---------------------------------------------------------------------------------------------

float PlayerController::ForwardSpeed() const {
    return characterForwardSpeed ? characterForwardSpeed->Value() : 0.0f;
}

void PlayerController::SetFollowSpeed(float speed) {
    knockBack_.Kill();
    if (PathFollower* f = _splineFollowerRoot.Get()) f->followSpeed = speed;
}

void PlayerController::Stop() {
    SetFollowSpeed(0.0f);
    if (PathFollower* f = _splineFollowerRoot.Get()) f->SetEnabled(false);
    SetEnabled(false);
}

void PlayerController::OnLevelLoaded() {
    Stop();
}

void PlayerController::OnGameEnter() {
    _input = {};
    // The drag is measured from where the finger is when the run starts: the touch that
    // started it may have come down in a frame without a physics step, and a trail left at 0
    // would throw the runner to the right edge at once.
    const glm::vec2 p = NormalisedPointer();
    _lastX = p.x;
    currentMousePos = {p.x, p.y, 0.0f};
    deltaX = deltaXLerp = 0.0f;
    SetEnabled(true);
    if (PathFollower* f = _splineFollowerRoot.Get()) f->SetEnabled(true);
    SetFollowSpeed(ForwardSpeed());
}

void PlayerController::OnEndSequenceReached() {
    Stop();
}
void PlayerController::OnWinEnter() {
    Stop();
}
void PlayerController::OnLoseEnter() {
    Stop();
}

void PlayerController::OnScreenTouchedChanged(bool) {
    _input = {};
}

void PlayerController::AttachToSpline(SplineTrack* spline) {
    PathFollower* f = _splineFollowerRoot.Get();
    if (!f) return;
    f->SetEnabled(true);
    f->track = spline;
    if (spline) spline->Rebuild();
    f->Place();
}

void PlayerController::MoveTo(double percent, bool resetArtRotation) {
    PathFollower* f = _splineFollowerRoot.Get();
    if (!f) return;
    f->SetEnabled(true);
    f->lateralOffset = 0.0f;
    f->verticalOffset = 0.0f;
    f->SetFraction(static_cast<float>(percent));
    if (resetArtRotation)
        if (Transform* art = playerArtTransform.Get()) art->SetLocalRotation(glm::quat(1, 0, 0, 0));
}

void PlayerController::Ending_Move() {
    canMove = false;
    knockBack_.Kill();
    if (PathFollower* f = _splineFollowerRoot.Get()) f->SetEnabled(false);
    if (PathFollower* f = _splineFollowerRootNoOffset.Get()) f->SetEnabled(false);
}

void PlayerController::HitWall() {
    PathFollower* f = _splineFollowerRoot.Get();
    if (!f) return;
    knockBack_.Kill();
    f->followSpeed = kKnockBackSpeed;
    Ref<PathFollower> follower = f;
    // No easing is asked for: a straight ramp reaches full speed exactly at the end.
    knockBack_ = Tweens::Float(
                     kKnockBackSpeed, ForwardSpeed(), kKnockBackRecovery,
                     [follower](float v) {
                         if (PathFollower* p = follower.Get()) p->followSpeed = v;
                     },
                     this)
                     .SetEase(Ease::Linear);
}

}  // namespace em
