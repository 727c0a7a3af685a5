#include "track/ending_gain_manager.h"

#include <fmt/format.h>

#include "economy/money_manager.h"
#include "economy/unit_conversion.h"
#include "foundations/value_traits.h"
#include "platform/content/reflection.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"

namespace em {

void EndingGainManager::Reflect(TypeBuilder<EndingGainManager>& t) {
    t.Field("cashGainText", &EndingGainManager::cashGainText)
        .Field("PlayerMoney", &EndingGainManager::PlayerMoney)
        .Field("moneyBoostUpgrade", &EndingGainManager::moneyBoostUpgrade)
        .Operation("TakeStartMoney", &EndingGainManager::TakeStartMoney)
        .Operation("SetGain", &EndingGainManager::SetGain)
        .Operation("Pay", &EndingGainManager::Pay);
}

void EndingGainManager::OnFirstFrame() {
    TakeStartMoney();
}

void EndingGainManager::TakeStartMoney() {
    startMoney = PlayerMoney ? SaturatingTruncate(PlayerMoney->VisualValue()) : 0;
    paid_ = false;
}

void EndingGainManager::SetGain() {
    if (!PlayerMoney) {
        Log::Error("EndingGainManager: no PlayerMoney is set; the gain reads 0", this);
        gainAmount = 0;
    } else {
        // A full purse gains nothing more: the difference is taken inside the int range.
        gainAmount = SaturatingSubtract(SaturatingTruncate(PlayerMoney->VisualValue()), startMoney);
    }
    if (Text* label = cashGainText.Get())
        label->SetText("+" + UnitConversion::ConvertNumber(static_cast<float>(gainAmount)) + "$");
}

void EndingGainManager::Pay() {
    if (paid_) {
        Log::Warning("EndingGainManager: this level's gain is paid already", this);
        return;
    }
    paid_ = true;
    MoneyManager* manager = MoneyManager::Instance();
    if (manager->moneyData && manager->moneyData == PlayerMoney) {
        // The in-level money was raised on the stored item itself: its Value already holds the
        // earnings, so adding the gain again would pay the level twice. Storing is enough.
        const int unstored =
            SaturatingSubtract(manager->moneyData->Value(), MoneyManager::StoredMoney());
        if (Trace::Enabled())
            Trace::Write("gain_paid", {{"gain", gainAmount}, {"stored", unstored}});
        manager->AddMoney(0, false, true);
        return;
    }
    if (Trace::Enabled()) Trace::Write("gain_paid", {{"gain", gainAmount}, {"stored", gainAmount}});
    manager->AddMoney(gainAmount, false, true);
}

}  // namespace em
