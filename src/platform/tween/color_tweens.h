#pragma once
// Colour tweens of renderers: a material's named colour ("_BaseColor", "_EmissionColor", ...),
// a sprite's colour, a line's start and end colours, a label's colour. Each ends when its
// renderer is destroyed.

#include <string>

#include "platform/core/color.h"
#include "platform/tween/tween_engine.h"

namespace em {

class MeshRenderer;
class MaterialAsset;
class SpriteRenderer;
class LineRenderer;
class TextLabel;
class Graphic;
class CanvasGroup;

namespace Tweens {

/// The named colour of the renderer's material `materialIndex` (0: the first).
TweenHandle MaterialColor(MeshRenderer& r, std::string property, const Color& to, float duration,
                          int materialIndex = 0);
/// The named colour of a shared material asset: every renderer using it changes with it.
TweenHandle MaterialColor(MaterialAsset& material, std::string property, const Color& to,
                          float duration);
TweenHandle SpriteColor(SpriteRenderer& s, const Color& to, float duration);
TweenHandle LineColors(LineRenderer& l, const Color& start, const Color& end, float duration);
TweenHandle LabelColor(TextLabel& t, const Color& to, float duration);
/// A UI image's or text's colour.
TweenHandle GraphicColor(Graphic& g, const Color& to, float duration);
/// A UI group's alpha (0..1), which multiplies everything under it.
TweenHandle GroupAlpha(CanvasGroup& group, float to, float duration);

}  // namespace Tweens
}  // namespace em
