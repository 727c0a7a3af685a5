#pragma once
// The end screen's gain: how much the money counter rose during the level ("+1.2K$"), paid
// into the stored balance once.
//
//   {"type": "EndingGainManager", "cashGainText": {"ref": "Gain"}, "PlayerMoney": {"asset":
//   "Money"}}

#include "economy/item_data.h"
#include "foundations/typed_data.h"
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

    /// Takes the starting figure.
    void OnFirstFrame() override;
    /// Takes the starting figure again and allows one more payout: wire it to the start of
    /// each level when this component outlives levels.
    void TakeStartMoney();
    /// Measures and shows the gain: "+" ConvertNumber(gain) "$".
    void SetGain();
    /// Stores the level's earnings once (a second call does nothing). When PlayerMoney is the
    /// stored money item itself, the earnings are already in its Value and only need storing;
    /// otherwise the gain is added to the stored money.
    void Pay();

    /// The last computed gain.
    int GainAmount() const { return gainAmount; }

  private:
    int gainAmount = 0;
    int startMoney = 0;  // the displayed money when the level started
    bool paid_ = false;
};

}  // namespace em
