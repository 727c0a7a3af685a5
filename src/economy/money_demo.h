#pragma once
// For content/scenes/money_demo.json: earns money on a clock and spends some now and then, so
// the counter can be watched punching up and down, and the balance carries over between runs.
//
//   {"type": "MoneyDemo", "interval": 1.0, "earn": 250, "spendEvery": 3, "spend": 400}

#include "platform/core/component.h"
#include "platform/core/sequence.h"

namespace em {

template <class T>
class TypeBuilder;

class MoneyDemo : public Component {
  public:
    static void Reflect(TypeBuilder<MoneyDemo>& t);
    /// Seconds of scaled game time between two earnings; at least one frame.
    float interval = 1.0f;
    /// Money added per tick through MoneyManager::AddMoney (stored at once).
    int earn = 250;
    /// Every this many ticks a spend is tried; 0 never spends.
    int spendEvery = 3;
    /// Money a spend takes, when the balance covers it.
    int spend = 400;

    void OnEnable() override;

  private:
    Sequence Run();
    int ticks = 0;  // so far in this run
};

}  // namespace em
