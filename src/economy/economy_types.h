#pragma once
// Registers the economy's assets and components with the content system. Idempotent.

namespace em {

/// ItemData, MoneyData, GemsData, ItemUISetter, MoneyManager, MoneyDemo, MoneyParticleManager,
/// Coin3D, CoinsPool, CoinsUIExplosion(Child).
void RegisterEconomyTypes();

}  // namespace em
