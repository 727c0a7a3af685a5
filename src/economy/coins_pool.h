#pragma once
// The coin pool: coins made once when it wakes, handed out oldest-idle first, bursting at a
// world position and flying to the money counter. A burst stores its money at once; the
// counter rises coin by coin as they land. A burst needing more coins than are idle grows the
// pool (pools never shrink).
//
//   {"type": "CoinsPool", "coinPrefab": {"template": "templates/coin.json"},
//    "coinsHolder": {"ref": "Coins"}, "poolCount": 20}

#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/coin_3d.h"
#include "platform/content/template_ref.h"
#include "platform/core/random.h"
#include "utils/singleton.h"

namespace em {

template <class T>
class TypeBuilder;

/// First-in first-out queue of idle coins that reuses its storage: taking from the front and
/// putting at the back allocate nothing once it has held as many coins as the pool has.
class CoinQueue {
  public:
    using value_type = Ref<Coin3D>;
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    const Ref<Coin3D>& front() const { return items_[head_]; }
    const Ref<Coin3D>& back() const { return items_.back(); }
    auto begin() const { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() const { return items_.end(); }
    void pop_front() {
        if (++head_ == items_.size()) {
            items_.clear();
            head_ = 0;
        }
    }
    void push_back(const Ref<Coin3D>& coin) {
        if (head_ > 0 && items_.size() == items_.capacity()) {
            // Room at the front: close it up instead of growing.
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
        items_.push_back(coin);
    }

  private:
    std::vector<Ref<Coin3D>> items_;
    size_t head_ = 0;
};

class CoinsPool : public Singleton<CoinsPool> {
  public:
    static void Reflect(TypeBuilder<CoinsPool>& t);

    /// The coin template (with a Coin3D and a Rigidbody); editor-set.
    TemplateRef coinPrefab;
    /// Where coins are made; editor-set (none: under the pool's own object).
    Ref<Transform> coinsHolder;
    /// Coins made when the pool wakes.
    int poolCount = 20;
    /// Seconds the coins of an earnings burst (BurstEarned) tumble before they fly to the
    /// counter (each draws within 20 % of it).
    float earnedTumble = 0.35f;
    /// Speed (m/s) the coins of an earnings burst pop up with, drawn in [min, max].
    float earnedSpeedMin = 3.0f;
    float earnedSpeedMax = 5.0f;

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
    /// Coins for money already counted (a level's earnings: gems, shaft steps): up to `coins`
    /// idle coins pop up from `at`, tumble for about earnedTumble seconds (thrown by hand, not
    /// by the physics world) and fly to the money counter, each chiming as it lands; they
    /// carry no money of their own. It never grows the
    /// pool (with too few idle coins the burst is smaller, so a burst never allocates) and
    /// draws from the pool's own random sequence, so the game's shared one is left as it was.
    /// `facing` (may be null) gives the forward the coins lean to. Returns the coins sent.
    int BurstEarned(const glm::vec3& at, int coins, const Transform* facing);
    /// The scene's pool, or null when it has none (never makes one, unlike Instance).
    static CoinsPool* Existing();
    /// Puts a landed coin at the back of the queue.
    void EnqueueCoin(Coin3D* coin);

    /// Coins made so far (idle or flying).
    int CoinCount() const { return made_; }
    /// Idle coins, longest idle first.
    const CoinQueue& AvailableCoins() const { return availableCoins; }

  private:
    /// The front idle coin, growing the pool when none is idle; null without a usable template.
    Coin3D* TakeCoin();
    Coin3D* MakeCoin();
    void Store(int moneyAmount);
    CoinQueue availableCoins;
    RandomStream earnedDraws_{RandomStream::kDefaultSeed ^ 0x436f696e73ull};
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
