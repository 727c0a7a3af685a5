#pragma once
// Canvas: the root of a screen-space overlay UI. Everything below the canvas object is laid out
// in canvas units and drawn over the 3D scene; canvases draw in sortingOrder (higher on top),
// ties in tree order.
//
// Scaling: layouts are authored for a reference resolution. With ScaleWithScreenSize the scale
// factor (screen pixels per canvas unit) blends the width ratio and the height ratio of the
// screen to the reference in log space:
//     factor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
// so 0 keeps the authored width, 1 keeps the authored height, and halfway between the two
// never favours one side. The default matches the height of a portrait reference (1080x1920):
// the desktop window is landscape, so every element keeps its authored share of the screen
// height and anchors spread the layout over the extra width. With screenMatchMode Expand the
// factor is the smaller of the two ratios instead, so the whole reference area always fits on
// the screen (a portrait layout on a taller phone keeps its width, on a landscape window its
// height); Shrink takes the larger one (the reference area always covers the screen).
// ConstantPixelSize uses `scaleFactor` as it is.
//
// A canvas below another canvas is not drawn on its own: it is part of its parent canvas's
// tree, laid out like any element, and its enabled switch hides its subtree.

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

/// How a canvas turns canvas units into screen pixels.
enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };
/// Which screen ratio a ScaleWithScreenSize canvas follows.
enum class ScreenMatchMode : uint8_t { MatchWidthOrHeight, Expand, Shrink };

class Canvas : public Component {
  public:
    static void Reflect(TypeBuilder<Canvas>& t);
    /// Each canvas made keeps a place on the list of running ones: enabling it later (a screen
    /// shown at the win) allocates nothing.
    Canvas();
    ~Canvas() override;
    /// Draw and hit order among root canvases; higher draws later (on top).
    int sortingOrder = 0;
    /// How canvas units become pixels; see the top of this file.
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    /// Screen size the layout was authored for, pixels (ScaleWithScreenSize).
    glm::vec2 referenceResolution{1080.0f, 1920.0f};
    /// MatchWidthOrHeight blends the two ratios by matchWidthOrHeight; Expand fits the whole
    /// reference area on the screen, Shrink covers the screen with it.
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    /// 0 keeps the reference width, 1 the reference height, values between blend (log space).
    float matchWidthOrHeight = 1.0f;
    /// Screen pixels per canvas unit with ConstantPixelSize.
    float scaleFactor = 1.0f;

    /// Screen pixels per canvas unit for a screen of `screenSize` pixels; always > 0 (a broken
    /// setting logs once and reads as 1).
    float ScaleFactor(glm::ivec2 screenSize) const;
    /// The same for the current screen (Input::ScreenSize()).
    float ScaleFactor() const;
    /// The screen in canvas units: screenSize / ScaleFactor(screenSize).
    glm::vec2 CanvasSize(glm::ivec2 screenSize) const;
    /// No canvas above this one: it is drawn and hit-tested on its own.
    bool IsRootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    /// Running root canvases of the active scene in draw order (sortingOrder, then tree order),
    /// appended to `out` (not cleared). Canvases that have stopped running are never listed.
    static void GetDrawOrder(std::vector<Canvas*>& out);

  private:
    mutable bool warned_ = false;  // a broken scale setting is reported once, not every frame
};

}  // namespace em
