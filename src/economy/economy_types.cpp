#include "economy/economy_types.h"

#include "economy/coin_3d.h"
#include "economy/coins_pool.h"
#include "economy/gems_data.h"
#include "economy/item_data.h"
#include "economy/item_ui_setter.h"
#include "economy/money_demo.h"
#include "economy/money_manager.h"
#include "economy/money_particle_manager.h"
#include "economy/upgrade_button.h"
#include "economy/upgrade_data.h"
#include "economy/upgrade_manager.h"
#include "flow/levels_bank.h"
#include "platform/content/content.h"

namespace em {

void RegisterEconomyTypes() {
    RegisterAsset<ItemData>("ItemData", [](TypeBuilder<ItemData>& t) {
        t.Base<IntScriptableData>()
            .Field("visualValue", &ItemData::visualValue)
            .Field("icon", &ItemData::icon)
            .Field("onVisualValueChanged", &ItemData::onVisualValueChanged)
            .Operation("SetVisualValue", &ItemData::SetVisualValue)
            .Operation("SetPrincipalSetter", &ItemData::SetPrincipalSetter);
    });
    RegisterAsset<MoneyData>("MoneyData", [](TypeBuilder<MoneyData>& t) { t.Base<ItemData>(); });
    RegisterAsset<GemsData>("GemsData",
                            [](TypeBuilder<GemsData>& t) { t.Field("_gems", &GemsData::_gems); });
    RegisterComponent<ItemUISetter>("ItemUISetter", [](TypeBuilder<ItemUISetter>& t) {
        t.Field("principalUISetter", &ItemUISetter::principalUISetter)
            .Field("itemData", &ItemUISetter::itemData)
            .Field("iconRect", &ItemUISetter::iconRect)
            .Field("valueText", &ItemUISetter::valueText)
            .Operation("UpdateUI", &ItemUISetter::UpdateUI);
    });
    RegisterComponent<MoneyManager>("MoneyManager", [](TypeBuilder<MoneyManager>& t) {
        t.Field("levelsBank", &MoneyManager::levelsBank)
            .Field("moneyData", &MoneyManager::moneyData)
            .Field("onMoneyAddedWithoutBonus", &MoneyManager::onMoneyAddedWithoutBonus)
            .Field("onMoneyAdded", &MoneyManager::onMoneyAdded)
            .Field("onMoneySpent", &MoneyManager::onMoneySpent)
            .Field("automaticUpdate", &MoneyManager::automaticUpdate)
            .Operation("HasMoneyThenSpend", &MoneyManager::HasMoneyThenSpend);
    });
    RegisterComponent<MoneyDemo>("MoneyDemo", [](TypeBuilder<MoneyDemo>& t) {
        t.Field("interval", &MoneyDemo::interval)
            .Field("earn", &MoneyDemo::earn)
            .Field("spendEvery", &MoneyDemo::spendEvery)
            .Field("spend", &MoneyDemo::spend);
    });
    RegisterComponent<MoneyParticleManager>("MoneyParticleManager");
    RegisterComponent<Coin3D>("Coin3D");
    RegisterComponent<CoinsPool>("CoinsPool");
    RegisterComponent<CoinsUIExplosionChild>("CoinsUIExplosionChild");
    RegisterComponent<CoinsUIExplosion>("CoinsUIExplosion", [](TypeBuilder<CoinsUIExplosion>& t) {
        t.Field("childs", &CoinsUIExplosion::childs);
    });
    RegisterAsset<UpgradeData>("UpgradeData");
    RegisterComponent<UpgradeManager>("UpgradeManager");
    RegisterComponent<UpgradeButton>("UpgradeButton");
}

}  // namespace em
