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
//   money_demo.h        MoneyDemo, for content/scenes/money_demo.json
//   economy_types.h     RegisterEconomyTypes()

#include "economy/economy_types.h"
#include "economy/gems_data.h"
#include "economy/item_data.h"
#include "economy/item_ui_setter.h"
#include "economy/money_demo.h"
#include "economy/money_manager.h"
#include "economy/unit_conversion.h"
