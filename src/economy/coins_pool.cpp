/*
 * Keeps a queue of idle coins and spends them on bursts that fly to the money counter. Paid spawns
 * store the whole amount first, then split it over coins that raise only the displayed figure as
 * they land; whatever no coin can carry is shown at once, so the display still catches up.
 * Earnings bursts use only coins already idle and carry no money. Coins leave the queue at the
 * front and come back through EnqueueCoin when they land, so a coin in flight is held by no list
 * here.
 */
#include "economy/coins_pool.h"

#include <fmt/format.h>

#include "economy/money_manager.h"
#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"

namespace em {

void CoinsPool::Reflect(TypeBuilder<CoinsPool>& t) {
    t.Field("coinPrefab", &CoinsPool::coinPrefab)
        .Field("coinsHolder", &CoinsPool::coinsHolder)
        .Field("poolCount", &CoinsPool::poolCount, {0, 10'000})
        .Field("earnedTumble", &CoinsPool::earnedTumble, {0, 100})
        .Field("earnedSpeedMin", &CoinsPool::earnedSpeedMin, {0, 1000})
        .Field("earnedSpeedMax", &CoinsPool::earnedSpeedMax, {0, 1000});
}

// A template that cannot be used gives null for each coin, so the queue simply stays empty and the
// fault is logged once.
void CoinsPool::OnWake() {
    for (int i = 0; i < poolCount; ++i)
        if (Coin3D* coin = MakeCoin()) availableCoins.push_back(coin);
    // Every coin may be in flight at once, beside the routines the scheduler has room for.
    if (poolCount > 0)
        Sequence::WarmFramePool(Sequence::kWarmFrames + static_cast<size_t>(poolCount),
                                Sequence::kWarmFrameBytes);
}

// Returns a coin that is not yet in the queue: OnWake queues it, while TakeCoin hands it straight
// out and it joins the queue after its first landing. warnedTemplate_ is shared by both failures,
// so a pool logs one error however many coins are asked for.
Coin3D* CoinsPool::MakeCoin() {
    if (!coinPrefab) {
        if (!warnedTemplate_)
            Log::Error("CoinsPool: no coinPrefab template is set; no coins are made", this);
        warnedTemplate_ = true;
        return nullptr;
    }
    Transform* holder = coinsHolder ? coinsHolder.Get() : &GetTransform();
    GameObject* made = Instantiate(coinPrefab, holder);
    Coin3D* coin = made ? made->GetComponent<Coin3D>() : nullptr;
    if (!coin) {
        if (!warnedTemplate_)
            Log::Error(fmt::format("CoinsPool: template '{}' has no Coin3D; no coins are made",
                                   coinPrefab.Path()),
                       this);
        warnedTemplate_ = true;
        // The object was already made under the holder; without this, each failed attempt would
        // leave a stray one in the scene.
        if (made) Destroy(made);
        return nullptr;
    }
    // The coin needs its pool before it first flies, or its landing could not return it.
    coin->SetPool(this);
    ++made_;
    return coin;
}

Coin3D* CoinsPool::TakeCoin() {
    while (!availableCoins.empty()) {
        Coin3D* coin = availableCoins.front().Get();
        availableCoins.pop_front();
        // A coin found flying is dropped too; its own landing queues it again.
        if (coin && !coin->InFlight()) return coin;  // a destroyed coin is dropped
    }
    // Every coin is flying: the pool grows by one.
    return MakeCoin();
}

// Instance() is reached only once a pool is known to exist, so asking never creates one.
CoinsPool* CoinsPool::Existing() {
    if (HasInstance()) return Instance();
    return ActiveScene().FindFirstObjectOfType<CoinsPool>() ? Instance() : nullptr;
}

int CoinsPool::BurstEarned(const glm::vec3& at, int coins, const Transform* facing) {
    const glm::vec3 forward = facing ? facing->Forward() : glm::vec3(0, 0, 1);
    const glm::vec3 right = facing ? facing->Right() : glm::vec3(1, 0, 0);
    int sent = 0;
    for (; sent < coins && !availableCoins.empty(); ++sent) {
        Coin3D* coin = availableCoins.front().Get();
        availableCoins.pop_front();
        if (!coin || coin->InFlight()) {
            // Cancels the loop's own increment, so a skipped entry leaves the count as it was. The
            // loop still ends, since each pass takes one entry off the queue.
            --sent;  // a destroyed or flying coin is dropped from the queue, not counted
            continue;
        }
        const glm::vec3 p = earnedDraws_.InsideUnitSphere();
        const glm::quat r = earnedDraws_.Rotation();
        // Maps a draw from 0 to 1 onto -1 to 1, full left to full right.
        const float side = 2.0f * earnedDraws_.Value() - 1.0f;
        const float speed = earnedDraws_.Range(earnedSpeedMin, earnedSpeedMax);
        // With the default 0.35 s this gives 0.28 to 0.42 s, so the coins do not all turn for the
        // counter together.
        const float tumble = earnedTumble * earnedDraws_.Range(0.8f, 1.2f);
        // Mostly up, a little forward, spread sideways: a fountain the camera sees.
        const glm::vec3 d =
            glm::normalize(glm::vec3(0, 1, 0) + 0.35f * forward + 0.6f * side * right);
        coin->SpawnScripted(at + 0.3f * p, r, d * speed, tumble);
    }
    if (Trace::Enabled()) Trace::Write("coin_burst", {{"amount", 0}, {"coins", sent}});
    return sent;
}

// Land clears the coin's in-flight flag before calling this; a coin queued with the flag still set
// would be thrown away when its turn came.
void CoinsPool::EnqueueCoin(Coin3D* coin) {
    if (coin) availableCoins.push_back(coin);
}

// Changes the owned amount; callers see to the displayed figure themselves, through coins or
// directly.
void CoinsPool::Store(int moneyAmount) {
    MoneyManager::Instance()->AddMoney(moneyAmount, false, false);
}

void CoinsPool::SpawnCoinsAt(const glm::vec3& spawnPos, int moneyAmount, int coinsCountTarget,
                             const glm::vec3& /*force*/, Transform* playerTransform,
                             float minStrength, float maxStrength) {
    Store(moneyAmount);
    const int n = coinsCountTarget;
    if (Trace::Enabled())
        Trace::Write("coin_burst", {{"amount", moneyAmount}, {"coins", n < 0 ? 0 : n}});
    if (n <= 0) {
        // No coin will carry it to the counter: the counter shows it now.
        if (MoneyData* money = MoneyManager::Instance()->moneyData)
            money->SetVisualValue(money->VisualValue() + static_cast<float>(moneyAmount));
        return;
    }
    // Whole-number division; the last coin takes what is left. 100 over 3 coins gives 33, 33 and
    // 34, and 5 over 10 coins gives nine coins of 0 and a last one of 5.
    const int share = moneyAmount / n;
    const glm::vec3 forward = playerTransform ? playerTransform->Forward() : glm::vec3(0, 0, 1);
    const glm::vec3 right = playerTransform ? playerTransform->Right() : glm::vec3(1, 0, 0);
    for (int i = 0; i < n; ++i) {
        const bool last = i == n - 1;
        // Draw order: sphere point (not for the last coin), rotation, scatter, strength.
        const glm::vec3 p = last ? glm::vec3(0.0f) : Random::InsideUnitSphere();
        const glm::quat r = Random::Rotation();
        const float v = Random::Value();
        const float s = Random::Range(minStrength, maxStrength);
        // Sideways scatter runs from -0.15 to 0.15 of the right vector, a narrow fan around
        // forward. The result is not normalized, so outer coins get a slightly stronger kick.
        const glm::vec3 d = forward + right * ((2.0f * v - 1.0f) * 0.15f);
        const int amount = last ? share + (moneyAmount - share * n) : share;
        // Taken after the draws above, so a coin that cannot be made does not change how many this
        // loop uses.
        Coin3D* coin = TakeCoin();
        if (!coin) {
            // No usable template (logged): what the coins would have carried shows at once.
            if (MoneyData* money = MoneyManager::Instance()->moneyData)
                money->SetVisualValue(money->VisualValue() + static_cast<float>(amount));
            continue;
        }
        coin->SpawnedWithForce(spawnPos + 0.5f * p, r, amount, d, s, nullptr);
    }
}

void CoinsPool::SpawnCoinAt(const glm::vec3& spawnPos, const glm::quat& spawnRot, int moneyAmount,
                            const glm::vec3& force, float strength, Transform* parent) {
    Store(moneyAmount);
    // With no coin to be had, the full amount goes to the counter at once, as the store has
    // already happened.
    if (Coin3D* coin = TakeCoin()) {
        coin->SpawnedWithForce(spawnPos, spawnRot, moneyAmount, force, strength, parent);
    } else if (MoneyData* money = MoneyManager::Instance()->moneyData) {
        money->SetVisualValue(money->VisualValue() + static_cast<float>(moneyAmount));
    }
}

void CoinsUIExplosion::Reflect(TypeBuilder<CoinsUIExplosion>& t) {
    t.Field("childs", &CoinsUIExplosion::childs);
}

}  // namespace em
