#pragma once
// A menu button that shows one upgrade (title, icon, "Lv.N", price), looks locked while the
// balance cannot pay, and buys one level per press. It exists only from a given level number
// on; the test runs once, when it wakes, and reads the number the level loader publishes (the
// same asset as the loader's levelID). Every money change anywhere refreshes its look.
//
//   {"type": "UpgradeButton", "minLevelForDisplay": 0, "myUpgradeData": {"asset": "GemValue"},
//    "levelID": {"asset": "LevelNumber"},
//    "unlockButtonSprite": "button_green", "lockedButtonSprite": "button_grey",
//    "visualButtonsList": [{"ref": "Background"}], "btnObject": {"ref": "."},
//    "upgrade_textTitleRef": {"ref": "Title"}, "upgrade_textLevelRef": {"ref": "Level"},
//    "upgrade_ImageIcon": {"ref": "Icon"}, "textDataLink_MoneyCost": {"ref": "Price"},
//    "tintLooks": true, "lockedButtonColor": "#8C93A3", "priceLabel": {"ref": "Price"},
//    "lockedPriceColor": "#E4E7EE", "lockedMark": {"ref": "Lock"}}

#include <string>
#include <vector>

#include "economy/money_manager.h"
#include "economy/upgrade_data.h"
#include "foundations/text_links.h"
#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

namespace em {

template <class T>
class TypeBuilder;

class UpgradeButton : public Component {
  public:
    static void Reflect(TypeBuilder<UpgradeButton>& t);

    /// The button appears once the 0-based level number reaches this value.
    int minLevelForDisplay = 0;
    /// The upgrade shown and bought; editor-set.
    UpgradeData* myUpgradeData = nullptr;
    /// Sprites of the affordable and the unaffordable look.
    std::string unlockButtonSprite;
    std::string lockedButtonSprite;
    /// Images that take one of the two sprites.
    std::vector<Ref<Image>> visualButtonsList;
    /// With tintLooks, each look also tints the visual buttons and colours the price label
    /// (a greyed button with a muted price reads as "can't afford" at a glance); without it
    /// their colours are left as authored.
    bool tintLooks = false;
    Color unlockButtonColor{1, 1, 1, 1};
    Color lockedButtonColor{1, 1, 1, 1};
    Ref<Text> priceLabel;
    Color unlockPriceColor{1, 1, 1, 1};
    Color lockedPriceColor{1, 1, 1, 1};
    /// Shown only with the locked look (a lock mark beside the price); optional.
    Ref<GameObject> lockedMark;
    /// Told after every UpdateVisual whether the unlocked look shows (a touch button's pulse
    /// while the upgrade is affordable).
    CallbackList<bool> onUnlockedShown;
    /// Called when a press buys nothing (the balance cannot pay, or the last level is reached):
    /// the locked feedback (a dull tap, a buzz).
    CallbackList<> onLocked;
    /// Hidden when the button must not appear.
    Ref<GameObject> btnObject;
    /// Title and level labels, and the icon.
    Ref<Text> upgrade_textTitleRef;
    Ref<Text> upgrade_textLevelRef;
    Ref<Image> upgrade_ImageIcon;
    /// The price label, bound to the upgrade's price value.
    Ref<TextDataLink> textDataLink_MoneyCost;
    /// The 0-based level number the level loader publishes; editor-set. Unset: level 0, warned.
    IntScriptableData* levelID = nullptr;

    /// The visibility test; a visible button listens to the money, binds its price label and
    /// shows itself.
    void OnWake() override;
    /// Refreshes the look once the stored balance is loaded: the money manager reads it at its
    /// own first frame, after every wake, and announces no change for it.
    void OnFirstFrame() override;
    /// Stops listening to the money (a destroyed button is never called back).
    void OnDestroy() override;

    /// Title, icon, level label; then the unlocked look when the balance covers the price.
    void UpdateVisual();
    /// Any money change: UpdateVisual (the amount is not read).
    void OnMoneyChangeListener(float value);
    /// The press: buy one level, then refresh; a press that buys nothing calls onLocked.
    void ToggleBuy();

    /// True when the last UpdateVisual showed the unlocked look.
    bool ShowsUnlocked() const { return unlocked_; }

  private:
    Ref<MoneyManager> listenedTo_;
    ListenerId spent_ = 0, added_ = 0, addedWithoutBonus_ = 0;
    bool unlocked_ = false;
};

}  // namespace em
