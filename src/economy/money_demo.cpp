/*
 * Runs an endless earn-and-spend loop through MoneyManager, started each time the component is
 * enabled.
 */
#include "economy/money_demo.h"

#include "platform/content/reflection.h"

#include <fmt/format.h>

#include "economy/money_manager.h"
#include "platform/core/log.h"

namespace em {

void MoneyDemo::OnEnable() {
    StartSequence(Run());
}

Sequence MoneyDemo::Run() {
    for (;;) {
        co_await WaitSeconds(interval);
        MoneyManager* money = MoneyManager::Instance();
        ++ticks;
        money->AddMoney(earn);
        // Zero is tested first, which keeps the modulo from dividing by it. With the defaults,
        // three ticks earn 750 and the third then tries to spend 400, a net gain of 350.
        if (spendEvery > 0 && ticks % spendEvery == 0) {
            const bool spent = money->HasMoneyThenSpend(spend);
            Log::Info(fmt::format("MoneyDemo: spend of {} {}", spend,
                                  spent ? "went through" : "refused, balance too low"));
        }
    }
}

void MoneyDemo::Reflect(TypeBuilder<MoneyDemo>& t) {
    t.Field("interval", &MoneyDemo::interval)
        .Field("earn", &MoneyDemo::earn)
        .Field("spendEvery", &MoneyDemo::spendEvery)
        .Field("spend", &MoneyDemo::spend);
}

}  // namespace em
