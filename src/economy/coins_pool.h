#pragma once
// The coin pool: coins made once when it wakes, handed out oldest-idle first, bursting at a
// world position and flying to the money counter. A burst stores its money at once; the
// counter rises coin by coin as they land. A burst needing more coins than are idle grows the
// pool (pools never shrink).
//
//   {"type": "CoinsPool", "coinPrefab": {"template": "templates/coin.json"},
//    "coinsHolder": {"ref": "Coins"}, "poolCount": 20}

#include <deque>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/coin_3d.h"
#include "platform/content/template_ref.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

class CoinsPool : public Singleton<CoinsPool> {
  public:
    static void Reflect(TypeBuilder<CoinsPool>& t);

    /// The coin template (with a Coin3D and a Rigidbody); editor-set.
    TemplateRef coinPrefab;
    /// Where coins are made; editor-set (none: under the pool's own object).
    Ref<Transform> coinsHolder;
    /// Coins made when the pool wakes.
    int poolCount = 20;

    /// Makes poolCount coins (each hides itself as it wakes).
    void OnWake() override;

    /// A burst of `coinsCountTarget` coins sharing `moneyAmount` (the last one carries the
    /// remainder), pushed along playerTransform's forward with a little sideways scatter and a
    /// strength in [minStrength, maxStrength]. `force` is not used. The money is stored first;
    /// a burst of 0 coins (or fewer) raises the displayed money at once instead.
    void SpawnCoinsAt(const glm::vec3& spawnPos, int moneyAmount, int coinsCountTarget,
                      const glm::vec3& force, Transform* playerTransform, float minStrength,
                      float maxStrength);
    /// One coin carrying `moneyAmount` (stored first).
    void SpawnCoinAt(const glm::vec3& spawnPos, const glm::quat& spawnRot, int moneyAmount,
                     const glm::vec3& force, float strength, Transform* parent);
    /// Puts a landed coin at the back of the queue.
    void EnqueueCoin(Coin3D* coin);

    /// Coins made so far (idle or flying).
    int CoinCount() const { return made_; }
    /// Idle coins, longest idle first.
    const std::deque<Ref<Coin3D>>& AvailableCoins() const { return availableCoins; }

  private:
    /// The front idle coin, growing the pool when none is idle; null without a usable template.
    Coin3D* TakeCoin();
    Coin3D* MakeCoin();
    void Store(int moneyAmount);
    std::deque<Ref<Coin3D>> availableCoins;
    int made_ = 0;
    bool warnedTemplate_ = false;
};

/// Marker components of the UI coin burst, kept for content; they have no behaviour.
class CoinsUIExplosionChild : public Component {};
class CoinsUIExplosion : public Component {
  public:
    static void Reflect(TypeBuilder<CoinsUIExplosion>& t);
    std::vector<Ref<CoinsUIExplosionChild>> childs;
};

}  // namespace em
