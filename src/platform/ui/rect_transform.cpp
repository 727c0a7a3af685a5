/*
 * Computes where UI elements sit on screen from their anchors, pivots and transforms. A query
 * climbs from the object to its topmost canvas, places that canvas on the screen, then derives
 * each child's UiPlacement from its parent's on the way back down. The RectTransform queries read
 * their answer from the final placement. Nothing is cached, so each query repeats the climb and
 * sees the current field values.
 */
#include "platform/ui/rect_transform.h"

#include "platform/content/reflection.h"

#include <cmath>

#include "platform/core/current_instance.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Placement
// ---------------------------------------------------------------------------------------------

bool UiPlacement::ToLocal(glm::vec2 screen, glm::vec2& local) const {
    // A zero scale squeezes that whole axis onto one screen coordinate, so no single local point
    // could be given back.
    if (scale.x == 0.0f || scale.y == 0.0f) return false;
    local = (screen - origin) / scale;
    return true;
}

Rect UiPlacement::ScreenRect() const {
    // Tested before the corners are sorted, because sorting would turn a negative size into a
    // positive one. A negative scale is different: origin 100, scale -2 and local x from -10 to 30
    // give corners 120 and 40, sorted to x 40, width 80.
    if (rect.width < 0.0f || rect.height < 0.0f) return {};
    const glm::vec2 a = ToScreen(rect.Min());
    const glm::vec2 b = ToScreen(rect.Max());
    const glm::vec2 lo = glm::min(a, b);
    const glm::vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

namespace UiLayout {

glm::ivec2 CurrentScreenSize() {
    const InputState* input = CurrentInstance<InputState>::Get();
    return input ? input->screenSize : glm::ivec2{1280, 720};
}

UiPlacement PlaceCanvas(const Canvas& canvas, glm::ivec2 screenSize) {
    const float factor = canvas.ScaleFactor(screenSize);
    const glm::vec2 size = canvas.CanvasSize(screenSize);
    glm::vec2 pivot{0.5f, 0.5f};
    if (const auto* rt = canvas.GetGameObject().GetComponent<RectTransform>()) pivot = rt->pivot;
    UiPlacement p;
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    // Puts the canvas's lower-left corner on screen point (0, 0) whatever the pivot. With pivot
    // 0.5, a width of 1280 and factor 1, the local left edge is -640 and the origin 640, which add
    // up to 0.
    p.origin = pivot * size * factor;
    p.scale = glm::vec2(factor);
    return p;
}

UiPlacement PlaceChild(const UiPlacement& parent, const RectTransform* rect,
                       const Transform& transform) {
    glm::vec2 anchorMin{0.0f}, anchorMax{1.0f}, pivot{0.5f}, anchored{0.0f}, sizeDelta{0.0f};
    if (rect) {
        anchorMin = rect->anchorMin;
        anchorMax = rect->anchorMax;
        pivot = rect->pivot;
        anchored = rect->anchoredPosition;
        sizeDelta = rect->sizeDelta;
    }
    const glm::vec2 parentMin = parent.rect.Min();
    const glm::vec2 parentSize = parent.rect.Size();
    const glm::vec2 lowAnchor = parentMin + anchorMin * parentSize;
    const glm::vec2 highAnchor = parentMin + anchorMax * parentSize;
    // For a parent 200 wide, anchors 0 to 1 and sizeDelta -20 give a width of 180, an inset of 20
    // in all; with equal anchors the parent's size drops out and sizeDelta is the width.
    const glm::vec2 size = sizeDelta + (anchorMax - anchorMin) * parentSize;
    const glm::vec3& offset = transform.LocalPosition();
    const glm::vec3& scale = transform.LocalScale();
    const glm::vec2 pivotInParent =
        glm::mix(lowAnchor, highAnchor, pivot) + anchored + glm::vec2(offset.x, offset.y);

    UiPlacement p;
    // The element's own scale is left out of the rectangle and the origin and enters only p.scale.
    // That keeps the pivot fixed on screen while the element scales, and passes the scale on to
    // its children.
    p.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    p.origin = parent.ToScreen(pivotInParent);
    p.scale = parent.scale * glm::vec2(scale.x, scale.y);
    return p;
}

namespace {
// Walks up first, then places top-down on the way back, so a deep element costs one pass.
bool Place(const GameObject& object, glm::ivec2 screenSize, UiPlacement& out, Canvas** root) {
    const Transform& t = object.GetTransform();
    UiPlacement parent;
    // Ancestors are tried first, so a canvas nested under another is placed as an ordinary child
    // and only the topmost one reaches PlaceCanvas. On failure neither `out` nor `root` is
    // written.
    if (t.Parent() && Place(t.Parent()->GetGameObject(), screenSize, parent, root)) {
        out = PlaceChild(parent, object.GetComponent<RectTransform>(), t);
        return true;
    }
    // Nothing above is a canvas: this object is either the root canvas or not UI at all.
    Canvas* canvas = object.GetComponent<Canvas>();
    if (!canvas) return false;
    if (root) *root = canvas;
    out = PlaceCanvas(*canvas, screenSize);
    return true;
}
}  // namespace

bool PlacementOf(const GameObject& object, glm::ivec2 screenSize, UiPlacement& out,
                 Canvas** rootCanvas) {
    return Place(object, screenSize, out, rootCanvas);
}

}  // namespace UiLayout

// ---------------------------------------------------------------------------------------------
// RectTransform
// ---------------------------------------------------------------------------------------------

Rect RectTransform::LocalRect() const {
    UiPlacement p;
    if (UiLayout::PlacementOf(GetGameObject(), UiLayout::CurrentScreenSize(), p)) return p.rect;
    return {-pivot.x * sizeDelta.x, -pivot.y * sizeDelta.y, sizeDelta.x, sizeDelta.y};
}

Rect RectTransform::ScreenRect() const {
    UiPlacement p;
    if (!UiLayout::PlacementOf(GetGameObject(), UiLayout::CurrentScreenSize(), p)) return {};
    return p.ScreenRect();
}

void RectTransform::GetWorldCorners(std::array<glm::vec3, 4>& corners) const {
    // Filled first so that the early return below leaves zeros. The corners are mapped one by one
    // without sorting, so under a negative scale the first is no longer the lower-left on screen.
    corners.fill(glm::vec3(0.0f));
    UiPlacement p;
    if (!UiLayout::PlacementOf(GetGameObject(), UiLayout::CurrentScreenSize(), p)) return;
    const Rect& r = p.rect;
    const glm::vec2 local[4] = {
        {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
    for (size_t i = 0; i < 4; ++i)
        corners[i] = glm::vec3(p.ToScreen(local[i]), 0.0f);
}

glm::vec2 RectTransform::PivotScreenPoint() const {
    UiPlacement p;
    if (!UiLayout::PlacementOf(GetGameObject(), UiLayout::CurrentScreenSize(), p)) return {};
    return p.origin;
}

Canvas* RectTransform::RootCanvas() const {
    UiPlacement p;
    // Has to start as null: PlacementOf leaves it untouched when there is no canvas, and its
    // result is not checked here.
    Canvas* root = nullptr;
    UiLayout::PlacementOf(GetGameObject(), UiLayout::CurrentScreenSize(), p, &root);
    return root;
}

glm::vec2 RectTransform::AnchorReference(const Rect& parentRect) const {
    const glm::vec2 low = parentRect.Min() + anchorMin * parentRect.Size();
    const glm::vec2 high = parentRect.Min() + anchorMax * parentRect.Size();
    return glm::mix(low, high, pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(glm::vec2 size) {
    glm::vec2 parentSize{0.0f};
    UiPlacement parent;
    const Transform* up = GetTransform().Parent();
    if (up && UiLayout::PlacementOf(up->GetGameObject(), UiLayout::CurrentScreenSize(), parent))
        parentSize = parent.rect.Size();
    // Solves PlaceChild's size formula for sizeDelta: a width of 150 in a parent 200 wide with
    // anchors 0 to 1 stores -50. Without a placed parent, parentSize is zero and the size is
    // stored as it is.
    sizeDelta = size - (anchorMax - anchorMin) * parentSize;
}

void RectTransform::Reflect(TypeBuilder<RectTransform>& t) {
    t.Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace em
