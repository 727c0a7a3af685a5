#pragma once
// The on-screen counter of an item's displayed amount (the money counter is one): shows the
// compact figure and punches its scale when the figure moves. Wired to a counting label
// (onFigure), it hands each figure to that label, which counts to it, instead of writing it.
//
//   {"type": "ItemUISetter", "itemData": {"asset": "Money"},
//    "valueText": {"ref": "Counter/Value"}, "iconRect": {"ref": "Counter/Icon"},
//    "onFigure": [{"target": {"ref": "Counter/Value", "component": "IntDataText"},
//                  "call": "CountTo"}]}

#include "economy/item_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace em {

template <class T>
class TypeBuilder;

class ItemUISetter : public Component {
  public:
    static void Reflect(TypeBuilder<ItemUISetter>& t);
    /// This label becomes the item's principal label when it wakes (the last to wake wins).
    bool principalUISetter = true;
    /// The item shown; editor-set. Without one the label stays as authored (logged once).
    ItemData* itemData = nullptr;
    /// The item's icon next to the label; the coin flight aims at the principal label's one.
    Ref<RectTransform> iconRect;
    /// The text showing the amount; its object's local scale is what punches.
    Ref<Text> valueText;
    /// Told each amount to show, in whole units. When it has calls (a counting label), the
    /// text is theirs to write and valueText only punches.
    CallbackList<int> onFigure;

    /// Claims the principal label when asked to, then shows the item's displayed amount.
    void OnWake() override;
    /// Follows onVisualValueChanged while enabled.
    void OnEnable() override;
    void OnDisable() override;

    /// Shows ConvertNumber(visualValue) (or hands the figure to onFigure); punches by +0.4 when
    /// it grew, -0.25 when it shrank, over 0.2 s with one vibration; an unchanged figure does
    /// not punch.
    virtual void UpdateUI(float visualValue);

    /// The last punch, or none.
    TweenHandle CurrentTween() const { return tween; }
    /// The amount shown last; starts at 0, so the first figure above 0 punches up.
    float LastValue() const { return lastValue; }

  private:
    TweenHandle tween;
    float lastValue = 0.0f;
    Ref<ItemData> subscribed_;  // checked: the content may be unloaded before this label
    ListenerId listener_ = 0;
};

}  // namespace em
