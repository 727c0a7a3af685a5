#pragma once
// The game's economy: money that survives restarts, the figure its counter shows, and the gem
// table mined block groups draw from. Main thread only.
//
//   unit_conversion.h   UnitConversion::ConvertNumber: the compact "1.2K" / "3M" / "1B" text
//   item_data.h         ItemData (bank int Value + displayed VisualValue, onVisualValueChanged),
//                       MoneyData
//   item_ui_setter.h    ItemUISetter: a counter label that punches when its figure moves
//   money_manager.h     MoneyManager: load at first frame, AddMoney, HasMoney,
//                       HasMoneyThenSpend, RoundToHundred, ConvertToStringK; "MoneyData_Value"
//   gems_data.h         GemsData::GetGem: gem templates by level
//   money_particle_manager.h  MoneyParticleManager::Popup: the cheer-and-amount pop-up
//   coins_pool.h        CoinsPool: pooled coin bursts that store at once and land coin by coin;
//                       CoinsUIExplosion markers
//   coin_3d.h           Coin3D: one coin's tumble and flight to the money counter
//   money_demo.h        MoneyDemo, for content/scenes/money_demo.json
//   economy_types.h     RegisterEconomyTypes()

#include "economy/coin_3d.h"
#include "economy/coins_pool.h"
#include "economy/economy_types.h"
#include "economy/gems_data.h"
#include "economy/item_data.h"
#include "economy/item_ui_setter.h"
#include "economy/money_demo.h"
#include "economy/money_manager.h"
#include "economy/money_particle_manager.h"
#include "economy/unit_conversion.h"
