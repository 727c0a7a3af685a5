#pragma once
// Tweens of UI rectangles: the anchored position, the anchors and the size (sizeDelta) of a
// RectTransform. Like the transform tweens they read their start value when they begin (after
// the delay), measure their own distance when speed based (anchored units, so a speed is
// "units per second"), end when the rectangle is destroyed and use it as their Kill key.
// A UI element's scale is its Transform's: Tweens::Scale and the punches work on it already.
//
//   Tweens::AnchorPos(rect, {0, 300}, 0.5f).SetEase(Ease::OutBack);

#include <glm/glm.hpp>

#include "platform/tween/tween_engine.h"

namespace em {

class RectTransform;

namespace Tweens {

/// anchoredPosition to `to` (parent units).
TweenHandle AnchorPos(RectTransform& rect, const glm::vec2& to, float duration);
/// anchorMin and anchorMax together (fractions of the parent); the distance of a speed-based
/// run is that of the two corners taken as one 4-vector.
TweenHandle Anchors(RectTransform& rect, const glm::vec2& toMin, const glm::vec2& toMax,
                    float duration);
/// sizeDelta to `to` (parent units; with equal anchors this is the element's size).
TweenHandle SizeDelta(RectTransform& rect, const glm::vec2& to, float duration);

}  // namespace Tweens
}  // namespace em
