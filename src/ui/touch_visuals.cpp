/*
 * Keeps UI elements under the pointer. On each frame the hand and the follower take the pointer
 * position in screen pixels and pass it to one shared helper, which converts it for the element's
 * canvas and writes the anchored position. When the conversion fails, the component falls back on
 * raw pixels in its own way. The hand also swaps its picture on press and release.
 */
#include "ui/touch_visuals.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"

namespace em {

bool PlaceOnScreenPoint(RectTransform& rect, glm::vec2 screenPoint) {
    glm::vec2 anchored;
    // On failure the rectangle keeps its old position; the result tells the caller that it has to
    // place the element itself.
    if (!RectTransformUtility::ScreenPointToAnchoredPosition(rect, screenPoint, anchored))
        return false;
    rect.anchoredPosition = anchored;
    return true;
}

// ---------------------------------------------------------------------------------------------
// HandUI
// ---------------------------------------------------------------------------------------------

void HandUI::Reflect(TypeBuilder<HandUI>& t) {
    t.Field("openedHand", &HandUI::openedHand)
        .Field("closedHand", &HandUI::closedHand)
        .Field("offSet", &HandUI::offSet);
}

void HandUI::OnWake() {
    _image = GetGameObject().GetComponent<Image>();
    if (Image* im = _image.Get())
        im->sprite = openedHand;
    else
        Log::Warning("HandUI: no Image on this object; the hand is placed but never changes", this);
}

void HandUI::OnFrame() {
    // The z of offSet is dropped. With offSet (20, -40, 0) and the pointer at (300, 500), the hand
    // goes to the screen point (320, 460).
    const glm::vec2 p = Input::PointerPosition() + glm::vec2(offSet);
    // Pixels are not canvas units: a canvas scaled from its reference resolution would put the
    // hand away from the finger if the pixel position were written as it is.
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    if (!rect || !PlaceOnScreenPoint(*rect, p)) GetTransform().SetPosition({p.x, p.y, 0.0f});
    if (Image* im = _image.Get()) {
        if (Input::GetPointerDown()) im->sprite = closedHand;
        // Tested after the press, not as its alternative, so a press and release within one frame
        // end on the open hand.
        if (Input::GetPointerUp()) im->sprite = openedHand;
    }
}

// ---------------------------------------------------------------------------------------------
// CursorFollow
// ---------------------------------------------------------------------------------------------

void CursorFollow::Reflect(TypeBuilder<CursorFollow>& t) {
    t.Field("rt", &CursorFollow::rt);
}

void CursorFollow::OnFrame() {
    RectTransform* rect = rt.Get();
    if (!rect) return;
    if (!PlaceOnScreenPoint(*rect, Input::PointerPosition()))
        rect->anchoredPosition = Input::PointerPosition();  // outside a canvas: pixels as they are
}

}  // namespace em
