#pragma once
// Conversions between screen points (pixels, bottom-left origin, +y up: the pointer's space)
// and UI element spaces. All take the current screen (UiLayout::CurrentScreenSize()) and fail
// (returning false, outputs untouched) for an element outside a canvas or scaled to nothing.

#include <glm/glm.hpp>

namespace em {

class RectTransform;

namespace RectTransformUtility {

/// The screen point in the element's local units (origin at its pivot, as LocalRect()).
bool ScreenPointToLocalPointInRectangle(const RectTransform& rect, glm::vec2 screenPoint,
                                        glm::vec2& localPoint);
/// The screen point is inside the element's screen rectangle (half-open, see Rect::Contains).
bool RectangleContainsScreenPoint(const RectTransform& rect, glm::vec2 screenPoint);
/// The anchoredPosition that would put the element's pivot on the screen point.
bool ScreenPointToAnchoredPosition(const RectTransform& rect, glm::vec2 screenPoint,
                                   glm::vec2& anchoredPosition);
/// Where the element's pivot would be on screen with the given anchoredPosition.
bool AnchoredPositionToScreenPoint(const RectTransform& rect, glm::vec2 anchoredPosition,
                                   glm::vec2& screenPoint);

}  // namespace RectTransformUtility
}  // namespace em
