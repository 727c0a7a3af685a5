/*
 * Moves UI elements to the pointer, or plays a looping drag with a hand. HandUI records its place
 * and scale at wake, and each frame either runs the script from its own clock or follows the
 * pointer. The scripted position and pressed state are both derived from DragPhase, so they change
 * together. CursorFollow shares the screen-to-canvas conversion in PlaceOnScreenPoint, and each
 * caller has its own fallback when that conversion fails.
 */
#include "ui/touch_visuals.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/rect_transform_utility.h"
#include "platform/ui/text.h"

namespace em {

bool PlaceOnScreenPoint(RectTransform& rect, glm::vec2 screenPoint) {
    glm::vec2 anchored;
    if (!RectTransformUtility::ScreenPointToAnchoredPosition(rect, screenPoint, anchored))
        return false;
    // Reached only after a successful conversion; on failure the rectangle is left untouched, so
    // the caller can place it another way.
    rect.anchoredPosition = anchored;
    return true;
}

// ---------------------------------------------------------------------------------------------
// HandUI
// ---------------------------------------------------------------------------------------------

void HandUI::Reflect(TypeBuilder<HandUI>& t) {
    t.Field("openedHand", &HandUI::openedHand)
        .Field("closedHand", &HandUI::closedHand)
        .Field("offSet", &HandUI::offSet)
        .Field("scripted", &HandUI::scripted)
        .Field("dragWidth", &HandUI::dragWidth, {0.0f, 4000.0f})
        .Field("dragSeconds", &HandUI::dragSeconds, {0.1f, 20.0f})
        .Field("restSeconds", &HandUI::restSeconds, {0.0f, 20.0f})
        .Field("pressedScale", &HandUI::pressedScale, {0.1f, 2.0f})
        .Operation("Restart", &HandUI::Restart);
}

void HandUI::OnWake() {
    _image = GetGameObject().GetComponent<Image>();
    // The Text is looked up only when there is no Image, so an Image wins when both are present.
    if (!_image) text_ = GetGameObject().GetComponent<Text>();
    if (!_image && !text_)
        Log::Warning("HandUI: no Image or Text on this object; the hand moves but never changes",
                     this);
    if (const RectTransform* rect = GetGameObject().GetComponent<RectTransform>())
        home_ = rect->anchoredPosition;
    else
        home_ = glm::vec2(GetTransform().LocalPosition());
    homeScale_ = GetTransform().LocalScale();
    Show(false);
}

void HandUI::OnEnable() {
    Restart();
}

// Runs on every enable. A hand that follows the pointer only has its clock reset; a scripted one
// also returns to the place and scale recorded at wake, even if it was stopped in the middle of a
// drag.
void HandUI::Restart() {
    clock_ = 0.0;
    if (!scripted) return;
    if (RectTransform* rect = GetGameObject().GetComponent<RectTransform>())
        rect->anchoredPosition = home_;
    GetTransform().SetLocalScale(homeScale_);
    Show(false);
}

void HandUI::Show(bool closed) {
    closed_ = closed;
    const std::string& picture = closed ? closedHand : openedHand;
    if (Image* im = _image.Get())
        im->sprite = picture;
    else if (Text* tx = text_.Get())
        tx->text = picture;
}

namespace {

// Where a scripted round is at `seconds`: -1 while the hand rests, else 0..1 through its drag.
double DragPhase(double seconds, float rest, float drag) {
    const double r = std::isfinite(rest) ? std::max(0.0f, rest) : 0.0;
    const double d = std::isfinite(drag) ? std::max(0.0f, drag) : 0.0;
    // A drag of zero length never presses the hand. Returning here also keeps the fmod and the
    // division below from working with a zero divisor.
    if (d <= 0.0 || !std::isfinite(seconds) || seconds < 0.0) return -1.0;
    // With rest 0.4 and drag 1.6 a round lasts 2 s: at 2.8 s, u is 0.8 and the phase is (0.8 -
    // 0.4) / 1.6 = 0.25.
    const double u = std::fmod(seconds, r + d);
    return u < r ? -1.0 : (u - r) / d;
}

}  // namespace

float HandUI::ScriptedOffset(double seconds) const {
    const double v = DragPhase(seconds, restSeconds, dragSeconds);
    if (v < 0.0) return 0.0f;
    // Eased from rest to rest, the drag passes right, left and back to the middle.
    const double eased = 0.5 - 0.5 * std::cos(std::numbers::pi * v);
    // With dragWidth 200 the offset is +200 at a third of the drag, 0 at half and -200 at two
    // thirds. A negative dragWidth goes left first.
    return dragWidth * static_cast<float>(std::sin(2.0 * std::numbers::pi * eased));
}

bool HandUI::ScriptedPressed(double seconds) const {
    return DragPhase(seconds, restSeconds, dragSeconds) >= 0.0;
}

void HandUI::PlayScript() {
    clock_ += Time::UnscaledDeltaTime();
    // Computed from home_ and the total clock, not added to the last position, so rounding and
    // uneven frames cause no drift.
    const glm::vec2 at = home_ + glm::vec2(ScriptedOffset(clock_), 0.0f);
    if (RectTransform* rect = GetGameObject().GetComponent<RectTransform>())
        rect->anchoredPosition = at;
    else
        GetTransform().SetLocalPosition({at.x, at.y, GetTransform().LocalPosition().z});
    const bool pressed = ScriptedPressed(clock_);
    // The picture is written only when the pressed state flips, not on every frame.
    if (pressed != closed_) Show(pressed);
    // Scaled from the wake scale; scaling the current one would shrink the hand further each
    // frame.
    GetTransform().SetLocalScale(homeScale_ * (pressed ? pressedScale : 1.0f));
}

void HandUI::OnFrame() {
    if (scripted) {
        PlayScript();
        return;
    }
    const glm::vec2 p = Input::PointerPosition() + glm::vec2(offSet);
    // Pixels are not canvas units: a canvas scaled from its reference resolution would put the
    // hand away from the finger if the pixel position were written as it is.
    RectTransform* rect = GetGameObject().GetComponent<RectTransform>();
    // Without a rectangle or a conversion, the pixel position becomes the world position, with z
    // set to 0.
    if (!rect || !PlaceOnScreenPoint(*rect, p)) GetTransform().SetPosition({p.x, p.y, 0.0f});
    if (Input::GetPointerDown()) Show(true);
    // Tested after the press, so a press and release reported in the same frame leave the hand
    // open.
    if (Input::GetPointerUp()) Show(false);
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
