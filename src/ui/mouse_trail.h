#pragma once
// A fading line behind the finger: the controller moves a head object under the finger at a
// fixed depth in front of the camera, and the trail records the head's local positions while
// the finger is down. Releasing fades the line's colours over 0.25 s; a new press clears it.
//
//   {"name": "Trail", "components": [{"type": "MouseTrailController",
//        "trailRendererLocal": {"ref": "Trail/Line"}, "objectToMove": {"ref": "Trail/Head"},
//        "swipeColor": {"keys": [...]}, "fadeColor": {"keys": [...]}}],
//    "children": [{"name": "Head"},
//                 {"name": "Line", "components": [{"type": "LineRenderer", "width": 0.02},
//                     {"type": "LocalTrail", "objToFollow": {"ref": "Trail/Head"},
//                      "limitTrailLength": true}]}]}

#include <glm/glm.hpp>
#include <utility>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/gradient.h"
#include "platform/render/renderers.h"
#include "platform/tween/tween_engine.h"

namespace em {

class Camera;
class Transform;
template <class T>
class TypeBuilder;

/// Records the local positions of `objToFollow` into the line on its own object.
class LocalTrail : public Component {
  public:
    static void Reflect(TypeBuilder<LocalTrail>& t);

    Ref<Transform> objToFollow;
    /// Distance the followed object must move past the last point (strictly) to add one.
    float distIncrement = 0.1f;
    /// Keep only the newest maxPositions points.
    bool limitTrailLength = false;
    int maxPositions = 10;
    /// Kept for content; not read.
    float reducingSpeed = 10.0f;
    /// Record points (switched by the controller).
    bool emitting = false;

    /// Clears the line and records the followed object's position as its first point.
    void Reset();
    /// Appends a point, keeping the newest maxPositions when the length is limited.
    void AddPoint(const glm::vec3& newPoint);
    /// Keeps the newest `newLength` points, in order.
    void TruncatePositions(int newLength);

    glm::vec3 LastPosition() const { return lastPosition; }
    LineRenderer* Line() const { return myLine.Get(); }

    void OnFirstFrame() override;
    /// After the every-frame hooks, so a head moved this frame is recorded this frame.
    void OnLateFrame() override;

  private:
    Ref<LineRenderer> myLine;
    glm::vec3 lastPosition{0.0f};
    bool warned_ = false;
};

class MouseTrailController : public Component {
  public:
    static void Reflect(TypeBuilder<MouseTrailController>& t);

    /// Seconds the release fade lasts.
    static constexpr float kFadeSeconds = 0.25f;

    /// World distance in front of the camera at which the head moves.
    float distFromCam = 1.0f;
    Ref<LocalTrail> trailRendererLocal;
    /// The trail head, moved under the finger.
    Ref<Transform> objectToMove;
    /// The line's colours while swiping and after the fade.
    Gradient swipeColor;
    Gradient fadeColor;

    /// The running release fade, if any.
    TweenHandle FadeTween() const { return fade_; }

    void OnWake() override;
    void OnFrame() override;

  private:
    void MoveHead();
    Ref<LineRenderer> lineRenderer;
    Ref<Camera> mainCam;
    std::pair<Color, Color> lineRendererColor2;
    std::pair<Color, Color> lineRendererColorFaded2;
    TweenHandle fade_;
};

}  // namespace em
