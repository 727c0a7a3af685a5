#pragma once
// The end screen's gain: how much the level's money rose from the start of its run ("+1.2K$"),
// paid into the stored balance once. The start is taken once per level, so a return from a
// mining gate does not restart the measurement and upgrades bought on the menu before the run
// are not counted; the label follows money that still lands while the end screen shows, so it
// always reads what Pay stores.
//
//   {"type": "EndingGainManager", "cashGainText": {"ref": "Gain"}, "PlayerMoney": {"asset":
//   "Money"}}

#include "economy/item_data.h"
#include "foundations/data_bank.h"
#include "foundations/typed_data.h"
#include "platform/content/callback_list.h"
#include "platform/core/component.h"
#include "platform/ui/text.h"

namespace em {

template <class T>
class TypeBuilder;

class EndingGainManager : public Component {
  public:
    static void Reflect(TypeBuilder<EndingGainManager>& t);

    /// The gain label; editor-set.
    Ref<Text> cashGainText;
    /// The money item whose displayed figure is measured; editor-set.
    ItemData* PlayerMoney = nullptr;
    /// Kept for content; nothing reads it.
    FloatScriptableData* moneyBoostUpgrade = nullptr;

    /// Takes a provisional starting figure (for a scene that never calls TakeStartMoney) and
    /// listens for levels starting.
    void OnFirstFrame() override;
    void OnEnable() override;
    void OnDisable() override;
    /// Takes the starting figure at the start of a level's run: the first call after a level
    /// loads (or after Pay) takes it, later calls in the same level are ignored.
    void TakeStartMoney();
    /// Measures and shows the gain, "+" ConvertNumber(gain) "$", and keeps it up to date
    /// while money still lands, until Pay.
    void SetGain();
    /// Stores the level's earnings once (a second call does nothing). When PlayerMoney is the
    /// stored money item itself, the earnings are already in its Value and only need storing;
    /// otherwise the gain is added to the stored money.
    void Pay();

    /// The last computed gain.
    int GainAmount() const { return gainAmount; }

  private:
    /// gainAmount from the money now, and the label.
    void Measure();
    void ShowGain();
    void OnMoneyChanged(int value);
    int gainAmount = 0;
    int startMoney = 0;        // the money when the level's run started
    bool startTaken_ = false;  // TakeStartMoney has taken this level's figure
    bool paid_ = false;
    BankConnection following_;  // to PlayerMoney while the end screen shows the gain
    ScopedConnection levelStarted_;
};

}  // namespace em
