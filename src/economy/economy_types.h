#pragma once
// Registers the economy's assets and components with the content system. Idempotent.

namespace em {

/// ItemData, MoneyData, GemsData, ItemUISetter, MoneyManager, MoneyDemo.
void RegisterEconomyTypes();

}  // namespace em
