#pragma once
// Slides a UI element from one anchored position to another, over and over: it sits at A for
// `delay`, moves to B, jumps back to A and waits again (a hint that draws the eye).
//
//   {"type": "UI_MoveTween", "pointA_offset": [0, 0], "pointB_offset": [0, 120],
//    "duration": 0.6, "delay": 0.8, "easeType": "InOutSine"}

#include <glm/glm.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/tween/easing.h"
#include "platform/tween/tween_engine.h"

namespace em {

class RectTransform;
template <class T>
class TypeBuilder;

class UI_MoveTween : public Component {
  public:
    static void Reflect(TypeBuilder<UI_MoveTween>& t);

    /// The element moved; unset: this object's own rectangle.
    Ref<RectTransform> target;
    /// Anchored positions where each pass starts and ends (parent units).
    glm::vec2 pointA_offset{0.0f};
    glm::vec2 pointB_offset{0.0f};
    Ease easeType = Ease::Linear;
    /// `duration` is a speed in anchored units per second.
    bool speedBased = false;
    /// Seconds of one pass (or the speed).
    float duration = 1.0f;
    /// Seconds of rest at A before each pass.
    float delay = 1.0f;
    /// Repeat the pass forever; otherwise stay at B.
    bool isLooped = true;

    /// The running pass.
    TweenHandle CurrentTween() const { return currentTween; }
    /// The position the pass computed last.
    glm::vec2 TargetPos() const { return targetPos; }

    /// Starts over at A with the full delay.
    void OnEnable() override;
    /// Stops the pass where it is, without completing it.
    void OnDisable() override;

  private:
    TweenHandle currentTween;
    glm::vec2 targetPos{0.0f};
};

}  // namespace em
