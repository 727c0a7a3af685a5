/*
 * Converts between screen pixels and the units of UI elements. Two queries use the element's own
 * placement, for local points and hit tests; the other two use its parent's placement, because
 * anchoredPosition is measured in parent units. When no placement is found they return false, and
 * the point outputs are left unwritten.
 */
#include "platform/ui/rect_transform_utility.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace em {

namespace {
bool ParentPlacement(const RectTransform& rect, UiPlacement& out) {
    const Transform* parent = rect.GetTransform().Parent();
    return parent &&
           UiLayout::PlacementOf(parent->GetGameObject(), UiLayout::CurrentScreenSize(), out);
}

// PlaceChild adds the Transform's local position on top of anchoredPosition, so both anchored
// conversions have to account for it.
glm::vec2 LocalOffset(const RectTransform& rect) {
    const glm::vec3& p = rect.GetTransform().LocalPosition();
    return {p.x, p.y};
}
}  // namespace

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(const RectTransform& rect,
                                                              glm::vec2 screenPoint,
                                                              glm::vec2& localPoint) {
    UiPlacement p;
    if (!UiLayout::PlacementOf(rect.GetGameObject(), UiLayout::CurrentScreenSize(), p))
        return false;
    return p.ToLocal(screenPoint, localPoint);
}

bool RectTransformUtility::RectangleContainsScreenPoint(const RectTransform& rect,
                                                        glm::vec2 screenPoint) {
    UiPlacement p;
    if (!UiLayout::PlacementOf(rect.GetGameObject(), UiLayout::CurrentScreenSize(), p))
        return false;
    // A rectangle of negative size comes back empty and so contains no point.
    return p.ScreenRect().Contains(screenPoint);
}

bool RectTransformUtility::ScreenPointToAnchoredPosition(const RectTransform& rect,
                                                         glm::vec2 screenPoint,
                                                         glm::vec2& anchoredPosition) {
    UiPlacement parent;
    glm::vec2 inParent;
    if (!ParentPlacement(rect, parent) || !parent.ToLocal(screenPoint, inParent)) return false;
    // Undoes PlaceChild's pivot sum. With parent origin 640 and scale 2, screen x 700 is 30 in the
    // parent; an anchor reference of 10 and an offset of 5 leave 15.
    anchoredPosition = inParent - rect.AnchorReference(parent.rect) - LocalOffset(rect);
    return true;
}

bool RectTransformUtility::AnchoredPositionToScreenPoint(const RectTransform& rect,
                                                         glm::vec2 anchoredPosition,
                                                         glm::vec2& screenPoint) {
    UiPlacement parent;
    if (!ParentPlacement(rect, parent)) return false;
    // The same sum forwards: 640 + 2 * (10 + 15 + 5) gives 700 again.
    screenPoint =
        parent.ToScreen(rect.AnchorReference(parent.rect) + anchoredPosition + LocalOffset(rect));
    return true;
}

}  // namespace em
