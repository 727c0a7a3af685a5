#include "track/ending_gain_manager.h"

#include <fmt/format.h>

#include "economy/money_manager.h"
#include "economy/unit_conversion.h"
#include "flow/level.h"
#include "foundations/handler.h"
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
    startMoney = PlayerMoney ? PlayerMoney->Value() : 0;
    // The win follows the money from SetGain on: room for that now.
    if (PlayerMoney) PlayerMoney->OnValueChange().Reserve(1);
}

void EndingGainManager::OnEnable() {
    // A new level is a new measurement, whatever the component saw before.
    levelStarted_ = Level::levelStarted().Connect([this](Level*) {
        startTaken_ = false;
        paid_ = false;
        following_ = BankConnection();
    });
}

void EndingGainManager::OnDisable() {
    levelStarted_.Reset();
    following_ = BankConnection();
}

void EndingGainManager::TakeStartMoney() {
    if (startTaken_) return;  // a return from a mining gate, or a second run start wired
    startTaken_ = true;
    startMoney = PlayerMoney ? PlayerMoney->Value() : 0;
    paid_ = false;
}

void EndingGainManager::Measure() {
    // Money earned in the level rises the item's Value and its displayed figure together; the
    // Value is read because the figure may still be counting up towards it.
    gainAmount = SaturatingSubtract(PlayerMoney->Value(), startMoney);
}

void EndingGainManager::ShowGain() {
    if (Text* label = cashGainText.Get())
        label->SetText("+" + UnitConversion::ConvertNumber(static_cast<float>(gainAmount)) + "$");
}

void EndingGainManager::SetGain() {
    if (!PlayerMoney) {
        Log::Error("EndingGainManager: no PlayerMoney is set; the gain reads 0", this);
        gainAmount = 0;
        ShowGain();
        return;
    }
    Measure();
    ShowGain();
    // A gem still flying when the level is won pays on landing: the label follows it.
    following_ = PlayerMoney->OnValueChange().Connect(
        Handler<int>::Method<&EndingGainManager::OnMoneyChanged>(*this));
}

void EndingGainManager::OnMoneyChanged(int) {
    if (paid_ || !PlayerMoney) return;
    Measure();
    ShowGain();
}

void EndingGainManager::Pay() {
    if (paid_) {
        Log::Warning("EndingGainManager: this level's gain is paid already", this);
        return;
    }
    paid_ = true;
    following_ = BankConnection();
    startTaken_ = false;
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
