/*
 * Ties one upgrade asset to the money manager's callbacks and to the button's look. Waking decides
 * whether the button takes part at all; if it does, manager callbacks, the first frame and presses
 * all end in UpdateVisual, which works the look out afresh from the asset and the balance. A press
 * leaves the buying to the asset, then compares levels to learn whether anything was bought.
 * listenedTo_ is set only once waking gets as far as subscribing, and the later lifecycle steps
 * rely on that.
 */
#include "economy/upgrade_button.h"

#include <fmt/format.h>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace em {

void UpgradeButton::Reflect(TypeBuilder<UpgradeButton>& t) {
    t.Field("minLevelForDisplay", &UpgradeButton::minLevelForDisplay, {0, 1'000'000})
        .Field("myUpgradeData", &UpgradeButton::myUpgradeData)
        .Field("unlockButtonSprite", &UpgradeButton::unlockButtonSprite)
        .Field("lockedButtonSprite", &UpgradeButton::lockedButtonSprite)
        .Field("visualButtonsList", &UpgradeButton::visualButtonsList)
        .Field("tintLooks", &UpgradeButton::tintLooks)
        .Field("unlockButtonColor", &UpgradeButton::unlockButtonColor)
        .Field("lockedButtonColor", &UpgradeButton::lockedButtonColor)
        .Field("priceLabel", &UpgradeButton::priceLabel)
        .Field("unlockPriceColor", &UpgradeButton::unlockPriceColor)
        .Field("lockedPriceColor", &UpgradeButton::lockedPriceColor)
        .Field("lockedMark", &UpgradeButton::lockedMark)
        .Field("btnObject", &UpgradeButton::btnObject)
        .Field("upgrade_textTitleRef", &UpgradeButton::upgrade_textTitleRef)
        .Field("upgrade_textLevelRef", &UpgradeButton::upgrade_textLevelRef)
        .Field("upgrade_ImageIcon", &UpgradeButton::upgrade_ImageIcon)
        .Field("textDataLink_MoneyCost", &UpgradeButton::textDataLink_MoneyCost)
        .Field("levelID", &UpgradeButton::levelID)
        .Field("onUnlockedShown", &UpgradeButton::onUnlockedShown)
        .Field("onLocked", &UpgradeButton::onLocked)
        .Operation("UpdateVisual", &UpgradeButton::UpdateVisual)
        .Operation("OnMoneyChangeListener", &UpgradeButton::OnMoneyChangeListener)
        .Operation("ToggleBuy", &UpgradeButton::ToggleBuy);
}

void UpgradeButton::OnWake() {
    int levelNumber = 0;
    if (levelID)
        levelNumber = levelID->Value();
    else
        Log::Warning("UpgradeButton: no levelID is set; level number 0 assumed", this);
    // With minLevelForDisplay 3, level number 2 hides the button (3 >= 3) and level number 3 shows
    // it (3 >= 4 fails). The early return leaves it unsubscribed, so later money changes do not
    // refresh it.
    if (minLevelForDisplay >= levelNumber + 1) {
        if (GameObject* o = btnObject.Get()) o->SetActive(false);
        return;
    }
    if (!myUpgradeData) {
        Log::Error("UpgradeButton: no myUpgradeData is set; the button shows nothing", this);
        return;
    }
    MoneyManager* money = MoneyManager::Instance();
    listenedTo_ = money;
    spent_ = money->onMoneySpent.AddListener([this](float v) { OnMoneyChangeListener(v); });
    added_ = money->onMoneyAdded.AddListener([this](float v) { OnMoneyChangeListener(v); });
    // A non-bonus AddMoney fires both added lists, so it refreshes the look twice; a bonus fires
    // only onMoneyAdded.
    addedWithoutBonus_ =
        money->onMoneyAddedWithoutBonus.AddListener([this](float v) { OnMoneyChangeListener(v); });
    if (TextDataLink* price = textDataLink_MoneyCost.Get())
        price->Set(myUpgradeData->upgradeMoneyCostFloatData);
    UpdateVisual();
}

void UpgradeButton::OnFirstFrame() {
    // A button that stopped early in OnWake has no listenedTo_ and is left alone here.
    if (listenedTo_.Get()) UpdateVisual();
}

void UpgradeButton::OnDestroy() {
    // The ids belong to the manager that issued them, so they are returned to that one, if it
    // still exists, and not to whichever is current.
    if (MoneyManager* money = listenedTo_.Get()) {
        money->onMoneySpent.RemoveListener(spent_);
        money->onMoneyAdded.RemoveListener(added_);
        money->onMoneyAddedWithoutBonus.RemoveListener(addedWithoutBonus_);
    }
    listenedTo_ = nullptr;
}

void UpgradeButton::UpdateVisual() {
    if (!myUpgradeData) return;
    if (Text* title = upgrade_textTitleRef.Get()) title->SetText(myUpgradeData->upgrade_visualName);
    if (Image* icon = upgrade_ImageIcon.Get()) icon->sprite = myUpgradeData->upgrade_iconSprite;
    if (Text* level = upgrade_textLevelRef.Get())
        level->SetText(myUpgradeData->GetLevelTextDisplay());
    // The published price comes first, so the look agrees with the bound label; without that asset
    // the same formula is worked out directly.
    const float price = myUpgradeData->upgradeMoneyCostFloatData
                            ? myUpgradeData->upgradeMoneyCostFloatData->Value()
                            : myUpgradeData->PriceAt(myUpgradeData->upgradeLevel);
    // A balance equal to the price counts as enough: 325 unlocks a price of 325, 324 does not.
    unlocked_ = MoneyManager::Instance()->HasMoney(price);
    for (const Ref<Image>& image : visualButtonsList) {
        Image* i = image.Get();
        if (!i) continue;
        i->sprite = unlocked_ ? unlockButtonSprite : lockedButtonSprite;
        if (tintLooks) i->color = unlocked_ ? unlockButtonColor : lockedButtonColor;
    }
    if (Text* p = priceLabel.Get(); p && tintLooks)
        p->color = unlocked_ ? unlockPriceColor : lockedPriceColor;
    if (GameObject* mark = lockedMark.Get()) mark->SetActive(!unlocked_);
    onUnlockedShown.Invoke(unlocked_);
}

void UpgradeButton::OnMoneyChangeListener(float /*value*/) {
    // The amount passed is only the change, so the balance itself is asked for again.
    UpdateVisual();
}

void UpgradeButton::ToggleBuy() {
    if (!myUpgradeData) return;
    // Buy returns nothing, so an unchanged level is the sign that nothing was bought.
    const int levelBefore = myUpgradeData->upgradeLevel;
    myUpgradeData->Buy();
    // The spend already refreshed the look through onMoneySpent, but before the level rose; this
    // second refresh shows the new level and price.
    UpdateVisual();
    if (myUpgradeData->upgradeLevel == levelBefore) {
        if (Trace::Enabled())
            Trace::Write("upgrade_locked", {{"upgrade", std::string(myUpgradeData->Name())}});
        onLocked.Invoke();
    }
}

}  // namespace em
