#pragma once
// The life bar and its damage numbers. SetLife moves the fill at a fixed speed, blinks it,
// lets a trailing fill follow after a pause (showing for a moment what was just lost), punches
// the bar and, when the life fell, floats a damage number taken from a pool. A damage number
// fades out and goes back to its pool by itself; Hide returns any still showing.
//
//   bar->Init(100); bar->Show();
//   bar->SetLife(0.8f, 80);   // fill to 80 %, "80", a "20" floats up
//
// DamageFBSetter shows a number on a world label ("-2" for -2.7).

#include <string>

#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class GameobjectPoolRef;
class Transform;
class RectTransform;
class Image;
class CanvasGroup;
class Text;
class TextLabel;

class LifeFeedbackController : public Component {
  public:
    static void Reflect(TypeBuilder<LifeFeedbackController>& t);

    /// The pool of damage labels (objects with a DamageFeedback).
    GameobjectPoolRef* damageFeedbackPoolRef = nullptr;
    /// Where damage labels appear; the labels showing are its children.
    Ref<Transform> damageFeedbackPoint;
    /// The bar's background, punched on every change.
    Ref<Transform> barBG;
    /// The fill's rectangle: its maximum anchor x is the filled fraction.
    Ref<RectTransform> fillImageRect;
    /// The fill's image (blinks on every change).
    Ref<Image> fillImage;
    /// The trailing fill, which follows after delayedFillDelay.
    Ref<RectTransform> delayedFillImageRect;
    /// Group alpha of the whole bar.
    Ref<CanvasGroup> canvasGroup;
    /// The life as a number.
    Ref<Text> lifeText;
    Color lifeBarColor{0.3f, 0.85f, 0.35f, 1.0f};
    Color blinkColor{1, 1, 1, 1};
    /// Seconds the blink takes back to lifeBarColor.
    float blinkDuration = 0.3f;
    /// Anchor units per second of both fills (a full bar empties in 0.2 s).
    float decrementSpeed = 5.0f;
    /// Seconds before the trailing fill moves.
    float delayedFillDelay = 0.5f;

    /// Shows `currentLife` without animation and remembers it.
    void Init(int currentLife);
    /// Animates the bar to `percentage` (0..1 of the bar) showing `currentLife`; a lower life
    /// than the last floats the difference as a damage number.
    void SetLife(float percentage, int currentLife);
    /// Fades the bar in over 0.2 s.
    void Show();
    /// Fades the bar out over 0.2 s after `delay`, then returns the damage labels.
    void Hide(float delay = 0.0f);
    /// Returns every damage label showing to its pool, now.
    void DeSpawnDamageFB();

    int LastCurrentLife() const { return _lastCurrentLife; }

    /// The bar starts transparent.
    void OnWake() override;

  private:
    int _lastCurrentLife = 0;
};

/// One pooled damage number.
class DamageFeedback : public Component {
  public:
    static void Reflect(TypeBuilder<DamageFeedback>& t);

    Ref<Text> numberText;
    Ref<CanvasGroup> canvasGroup;

    /// Shows `value`, pops, rises 0.2 units over 0.8 s and fades after 0.5 s over 0.3 s; then
    /// goes back to `pool` (when given).
    void Spawn(int value, GameobjectPoolRef* pool = nullptr);
    /// Ends the pop, the rise and the fade where they stand (the label is being taken back).
    void StopTweens();
};

/// A world label showing a number truncated toward zero.
class DamageFBSetter : public Component {
  public:
    static void Reflect(TypeBuilder<DamageFBSetter>& t);
    Ref<TextLabel> textNumber;
    /// "-2" for -2.7, "9" for 9.99; huge values are written whole, never overflow.
    void SetValue(float value);
    /// The text SetValue writes.
    static std::string Format(float value);
};

}  // namespace em
