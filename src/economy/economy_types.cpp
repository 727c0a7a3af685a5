/*
 * Binds the economy's asset and component classes to the type names by which content files refer
 * to them. Assets and components go through separate calls, and the upgrade classes are registered
 * here along with the money ones.
 */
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
#include "platform/content/content.h"

namespace em {

void RegisterEconomyTypes() {
    // The string is the name content writes as "type", so changing one here leaves scenes and
    // assets that still use the old name unresolved.
    RegisterAsset<ItemData>("ItemData");
    RegisterAsset<MoneyData>("MoneyData");
    RegisterAsset<GemsData>("GemsData");
    RegisterComponent<ItemUISetter>("ItemUISetter");
    RegisterComponent<MoneyManager>("MoneyManager");
    RegisterComponent<MoneyDemo>("MoneyDemo");
    RegisterComponent<MoneyParticleManager>("MoneyParticleManager");
    RegisterComponent<Coin3D>("Coin3D");
    RegisterComponent<CoinsPool>("CoinsPool");
    RegisterComponent<CoinsUIExplosionChild>("CoinsUIExplosionChild");
    RegisterComponent<CoinsUIExplosion>("CoinsUIExplosion");
    RegisterAsset<UpgradeData>("UpgradeData");
    RegisterComponent<UpgradeManager>("UpgradeManager");
    RegisterComponent<UpgradeButton>("UpgradeButton");
}

}  // namespace em
