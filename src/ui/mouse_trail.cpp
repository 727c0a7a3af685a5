/*
 * Draws a line behind the pointer using two cooperating components. Each frame the controller
 * moves the head object under the pointer and switches the trail's emitting flag on press and
 * release. Later in the same frame the trail samples the head's local position and adds it to the
 * line if it has moved far enough. Both write to a LineRenderer: the trail adds and trims points,
 * while the controller clears them and sets the colours.
 */
#include "ui/mouse_trail.h"

#include <algorithm>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/transform.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/renderers.h"
#include "platform/tween/color_tweens.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// LocalTrail
// ---------------------------------------------------------------------------------------------

void LocalTrail::Reflect(TypeBuilder<LocalTrail>& t) {
    t.Field("objToFollow", &LocalTrail::objToFollow)
        .Field("distIncrement", &LocalTrail::distIncrement)
        .Field("limitTrailLength", &LocalTrail::limitTrailLength)
        .Field("maxPositions", &LocalTrail::maxPositions)
        .Field("reducingSpeed", &LocalTrail::reducingSpeed)
        .Field("emitting", &LocalTrail::emitting)
        .Operation("Reset", &LocalTrail::Reset);
}

void LocalTrail::OnFirstFrame() {
    myLine = GetGameObject().GetComponent<LineRenderer>();
    if (LineRenderer* line = myLine.Get())
        line->useWorldSpace = false;  // the points are local positions
    else
        Log::Error("LocalTrail: no LineRenderer on this object; nothing is drawn", this);
    // Runs after the line is looked up, because Reset and AddPoint write through myLine.
    Reset();
}

void LocalTrail::Reset() {
    if (LineRenderer* line = myLine.Get()) line->points.clear();
    // Seeds the line and lastPosition even while emitting is off, so the first distance check
    // measures from the followed object and not from the origin.
    if (Transform* followed = objToFollow.Get()) AddPoint(followed->LocalPosition());
}

void LocalTrail::AddPoint(const glm::vec3& newPoint) {
    if (LineRenderer* line = myLine.Get()) {
        // The new point goes in before trimming, so with maxPositions 10 the eleventh point pushes
        // out the oldest.
        line->points.push_back(newPoint);
        if (limitTrailLength && static_cast<int>(line->points.size()) > maxPositions)
            TruncatePositions(maxPositions);
    }
    // Updated even without a line, since the distance check in OnLateFrame depends on it.
    lastPosition = newPoint;
}

void LocalTrail::TruncatePositions(int newLength) {
    LineRenderer* line = myLine.Get();
    if (!line) return;
    std::vector<glm::vec3>& points = line->points;
    // A negative length counts as 0 and empties the line; without the clamp the cast would give a
    // huge size and nothing would be trimmed.
    const size_t keep = static_cast<size_t>(std::max(newLength, 0));
    if (points.size() > keep)
        points.erase(points.begin(), points.end() - static_cast<std::ptrdiff_t>(keep));
}

void LocalTrail::OnLateFrame() {
    if (!emitting) return;
    Transform* followed = objToFollow.Get();
    if (!followed) {
        // Logged once per component; otherwise the error would repeat every frame while emitting.
        if (!warned_) Log::Error("LocalTrail: no object to follow; nothing is recorded", this);
        warned_ = true;
        return;
    }
    const glm::vec3 p = followed->LocalPosition();
    // Measures from the last recorded point, not from last frame, so slow movement adds up until
    // it passes the threshold.
    if (glm::distance(lastPosition, p) > distIncrement) AddPoint(p);
}

// ---------------------------------------------------------------------------------------------
// MouseTrailController
// ---------------------------------------------------------------------------------------------

void MouseTrailController::Reflect(TypeBuilder<MouseTrailController>& t) {
    t.Field("distFromCam", &MouseTrailController::distFromCam)
        .Field("trailRendererLocal", &MouseTrailController::trailRendererLocal)
        .Field("objectToMove", &MouseTrailController::objectToMove)
        .Field("swipeColor", &MouseTrailController::swipeColor)
        .Field("fadeColor", &MouseTrailController::fadeColor);
}

void MouseTrailController::OnWake() {
    mainCam = Camera::Main();
    lineRenderer = GetGameObject().GetComponentInChildren<LineRenderer>(true);
    if (!lineRenderer) Log::Error("MouseTrailController: no LineRenderer among the children", this);
    // Recording starts with a press, whatever the content set for emitting.
    if (LocalTrail* trail = trailRendererLocal.Get()) trail->emitting = false;
    // The end colours are sampled once here, so gradients changed later don't affect the release
    // fade.
    lineRendererColor2 = {swipeColor.Evaluate(0.0f), swipeColor.Evaluate(1.0f)};
    lineRendererColorFaded2 = {fadeColor.Evaluate(0.0f), fadeColor.Evaluate(1.0f)};
}

void MouseTrailController::MoveHead() {
    Transform* head = objectToMove.Get();
    if (!head) return;
    // The camera may have come after this component woke (or gone with a level): look again.
    if (!mainCam) mainCam = Camera::Main();
    const Camera* cam = mainCam.Get();
    if (!cam) return;
    const glm::vec2 p = Input::PointerPosition();
    // The z component is the depth in front of the camera, which turns a screen point into one
    // world position.
    head->SetPosition(cam->ScreenToWorldPoint({p.x, p.y, distFromCam}));
}

void MouseTrailController::OnFrame() {
    LocalTrail* trail = trailRendererLocal.Get();
    LineRenderer* line = lineRenderer.Get();
    if (Input::GetPointerDown()) {
        // A fade still running would keep overwriting the swipe colours set below.
        fade_.Kill(false);
        if (line) {
            line->SetColorGradient(swipeColor);
        }
        MoveHead();
        if (line) line->points.clear();
        if (trail) trail->emitting = true;
    }
    if (Input::GetPointer() || Input::GetPointerDown()) MoveHead();
    // A separate test, not an else, so a press and release within one frame are both handled.
    if (Input::GetPointerUp()) {
        if (trail) trail->emitting = false;
        fade_.Kill(false);
        if (line) {
            // The tween is given only its target colours, so the starting pair is written to the
            // line first.
            line->startColor = lineRendererColor2.first;
            line->endColor = lineRendererColor2.second;
            fade_ = Tweens::LineColors(*line, lineRendererColorFaded2.first,
                                       lineRendererColorFaded2.second, kFadeSeconds);
        }
    }
}

}  // namespace em
