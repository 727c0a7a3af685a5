#pragma once
// RectTransform: where a UI element sits inside its parent's rectangle.
//
// Anchors are fractions of the parent rectangle (0,0 its lower-left corner, 1,1 its upper-right
// corner). The element's size is sizeDelta plus the anchor span times the parent's size, so
// equal anchors give a fixed size and anchors 0..1 with sizeDelta 0 fill the parent. The pivot
// is the fraction of the element's own rectangle that sits at anchoredPosition, measured from
// the anchor reference point: the point between the two anchors weighted by the pivot.
//
// Units are canvas units (reference pixels, see canvas.h). Screen points are pixels with the
// origin at the bottom-left corner and +y up, the space pointer input uses. The element's
// Transform adds to the layout: its local position (x, y) shifts the element in its parent's
// units and its local scale (x, y) scales it around its pivot, children included, so transform
// tweens (punches, shakes, moves) work on UI. Rotation is not modelled and is ignored.
//
// An object under a canvas without a RectTransform fills its parent (anchors 0..1, size 0).

#include <array>
#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

class Canvas;
class GameObject;
class Transform;

/// Axis-aligned rectangle: its lower-left corner and its size, in the units of the space it is
/// given in. A negative width or height makes it empty.
struct Rect {
    /// Left edge.
    float x = 0.0f;
    /// Bottom edge.
    float y = 0.0f;
    /// Extent to the right.
    float width = 0.0f;
    /// Extent upwards.
    float height = 0.0f;

    /// Lower-left corner.
    glm::vec2 Min() const { return {x, y}; }
    /// Upper-right corner.
    glm::vec2 Max() const { return {x + width, y + height}; }
    /// (width, height).
    glm::vec2 Size() const { return {width, height}; }
    /// Middle point.
    glm::vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    /// Half-open on the upper edges ([min, max)), so a point on the line between two
    /// neighbouring rectangles belongs to exactly one of them.
    bool Contains(glm::vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    bool operator==(const Rect&) const = default;
};

/// Where one element is: its rectangle in its own local units (origin at its pivot) and the
/// map from those units to screen pixels. Computed on demand, never stored on the element.
struct UiPlacement {
    /// The element's rectangle in local units; the pivot is at (0, 0).
    Rect rect;
    /// Screen point (pixels, bottom-left origin) of the local origin.
    glm::vec2 origin{0.0f};
    /// Screen pixels per local unit along x and y: canvas scale times transform scales.
    glm::vec2 scale{1.0f};

    /// A local point in screen pixels.
    glm::vec2 ToScreen(glm::vec2 local) const { return origin + scale * local; }
    /// A screen point in local units; false (local untouched) when a scale is zero.
    bool ToLocal(glm::vec2 screen, glm::vec2& local) const;
    /// The rectangle in screen pixels (corners sorted, so a negative scale still gives a
    /// positive size); empty when the local rectangle is.
    Rect ScreenRect() const;
};

/// The layout data of one UI element.
class RectTransform : public Component {
  public:
    static void Reflect(TypeBuilder<RectTransform>& t);
    /// Lower-left anchor, fraction of the parent rectangle.
    glm::vec2 anchorMin{0.5f, 0.5f};
    /// Upper-right anchor, fraction of the parent rectangle.
    glm::vec2 anchorMax{0.5f, 0.5f};
    /// Fraction of this rectangle placed at anchoredPosition; (0.5, 0.5) is its centre.
    glm::vec2 pivot{0.5f, 0.5f};
    /// Pivot offset from the anchor reference point, parent units.
    glm::vec2 anchoredPosition{0.0f, 0.0f};
    /// Size beyond the anchor span, parent units (the whole size when the anchors meet).
    glm::vec2 sizeDelta{100.0f, 100.0f};

    /// This element's rectangle in its own units, origin at the pivot (x = -pivot.x * width).
    /// Needs to know the parent, so it is computed through the canvas like the others below;
    /// outside a canvas it is the rectangle of sizeDelta alone.
    Rect LocalRect() const;
    /// The rectangle on screen, pixels, bottom-left origin; empty outside a canvas.
    Rect ScreenRect() const;
    /// Screen corners of the rectangle as world points (an overlay canvas's world is the
    /// screen: x, y in pixels, z 0), clockwise from the lower-left: lower-left, upper-left,
    /// upper-right, lower-right. All zero outside a canvas.
    void GetWorldCorners(std::array<glm::vec3, 4>& corners) const;
    /// Screen point of the pivot, pixels; (0, 0) outside a canvas.
    glm::vec2 PivotScreenPoint() const;
    /// The topmost canvas above (or on) this object; nullptr outside one.
    Canvas* RootCanvas() const;
    /// Size along both axes in parent units, keeping the anchors (sets sizeDelta).
    void SetSizeWithCurrentAnchors(glm::vec2 size);
    /// Parent units to the anchor reference point from the parent's pivot, for a parent
    /// rectangle `parentRect` (its local rectangle).
    glm::vec2 AnchorReference(const Rect& parentRect) const;
};

namespace UiLayout {
/// Placement of any object for a screen of `screenSize` pixels: false when no canvas is above
/// it (or on it). `rootCanvas`, if given, receives the topmost canvas.
bool PlacementOf(const GameObject& object, glm::ivec2 screenSize, UiPlacement& out,
                 Canvas** rootCanvas = nullptr);
/// Placement of a child element from its parent's: `rect` may be nullptr (fills the parent);
/// `transform` supplies the local offset and scale.
UiPlacement PlaceChild(const UiPlacement& parent, const RectTransform* rect,
                       const Transform& transform);
/// Placement of a root canvas covering a screen of `screenSize` pixels. The canvas object's
/// RectTransform, if any, lends its pivot (its other fields are ignored); otherwise the pivot is
/// the centre, so local (0, 0) is the middle of the screen.
UiPlacement PlaceCanvas(const Canvas& canvas, glm::ivec2 screenSize);
/// The screen size UI queries use when none is given: the current input screen (the window's
/// drawable), or 1280x720 when no engine exists.
glm::ivec2 CurrentScreenSize();
}  // namespace UiLayout

}  // namespace em
