/*
 * Keeps a label in step with an item's displayed amount. Waking fills the label in once, and while
 * the component is enabled a listener on the item passes every later write to UpdateUI. That
 * writes the text, or hands the number to onFigure when something is attached there, and punches
 * the label's scale in the direction of the change.
 */
#include "economy/item_ui_setter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/content/reflection.h"

#include "economy/unit_conversion.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/tween/transform_tweens.h"

namespace em {

namespace {
// A rise punches outward more than a fall punches inward: gains should feel bigger than spends.
constexpr float kGrowPunch = 0.4f;
constexpr float kShrinkPunch = -0.25f;
constexpr float kPunchSeconds = 0.2f;
constexpr int kPunchVibrato = 1;
constexpr float kPunchElasticity = 0.1f;

// The displayed amount in whole units, within an int (it is a float that only money writes).
int WholeUnits(float v) {
    // NaN would pass through the clamp, and converting it to an int is undefined.
    if (std::isnan(v)) return 0;
    // Works in double because a float cannot hold the largest int exactly. A displayed
    // 3,000,000,000 becomes 2,147,483,647.
    const double r = std::round(static_cast<double>(v));
    return static_cast<int>(std::clamp(r, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}
}  // namespace

void ItemUISetter::OnWake() {
    if (!itemData) {
        Log::Error("ItemUISetter on '" + std::string(GetGameObject().Name()) +
                       "' has no itemData; the label is left as authored",
                   this);
        return;
    }
    if (principalUISetter) itemData->SetPrincipalSetter(this);
    UpdateUI(itemData->VisualValue());
}

void ItemUISetter::OnEnable() {
    // Already subscribed means nothing to do; a second listener would overwrite listener_ and the
    // first could no longer be removed.
    if (!itemData || subscribed_) return;
    subscribed_ = itemData;
    listener_ = itemData->onVisualValueChanged.AddListener([this](float v) { UpdateUI(v); });
}

void ItemUISetter::OnDisable() {
    // Unsubscribes from the item that was subscribed to, even if itemData has been pointed
    // elsewhere since, and skips one that is gone.
    if (ItemData* item = subscribed_.Get()) item->onVisualValueChanged.RemoveListener(listener_);
    subscribed_ = nullptr;
    listener_ = 0;
}

void ItemUISetter::UpdateUI(float visualValue) {
    Text* label = valueText.Get();
    if (onFigure.PersistentCalls().empty() && onFigure.ListenerCount() == 0) {
        if (label) label->text = UnitConversion::ConvertNumber(visualValue);
    } else {
        onFigure.Invoke(WholeUnits(visualValue));
    }
    // Going from 100 to 150 punches by 0.4 and back to 100 by -0.25; an equal figure refreshes the
    // text without a punch.
    if (visualValue != lastValue && label) {
        const float a = visualValue > lastValue ? kGrowPunch : kShrinkPunch;
        Transform& t = label->GetTransform();
        // Restart from rest so quick successive changes never leave the label swollen.
        t.SetLocalScale(glm::vec3(1.0f));
        // The old punch must stop before the new one starts, or both would drive the same scale.
        tween.Kill(false);
        tween = Tweens::PunchScale(t, glm::vec3(a), kPunchSeconds, kPunchVibrato, kPunchElasticity);
    }
    lastValue = visualValue;
}

void ItemUISetter::Reflect(TypeBuilder<ItemUISetter>& t) {
    t.Field("principalUISetter", &ItemUISetter::principalUISetter)
        .Field("itemData", &ItemUISetter::itemData)
        .Field("iconRect", &ItemUISetter::iconRect)
        .Field("valueText", &ItemUISetter::valueText)
        .Field("onFigure", &ItemUISetter::onFigure)
        .Operation("UpdateUI", &ItemUISetter::UpdateUI);
}

}  // namespace em
