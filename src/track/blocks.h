#pragma once
// A breakable block group: meshes with one crack blend shape and a set of gem sockets. Behind
// a mining gate it cracks in three stages, releasing a third of its gems per impact (each gem
// jumps out, flies to the money counter and pays on arrival), and shatters on the fourth. In
// the end shaft it only shatters, its gems scattering for nothing.
//
//   {"type": "Blocks", "_fxPivot": {"ref": "Fx"}, "_Hit": {"asset": "PlayerHit"},
//    "_gems": [{"ref": "Sockets/A"}, {"ref": "Sockets/B"}, {"ref": "Sockets/C"}]}

#include <vector>

#include "foundations/scriptable_event.h"
#include "foundations/typed_data.h"
#include "platform/core/component.h"
#include "platform/render/renderers.h"

namespace em {

template <class T>
class TypeBuilder;

class Blocks : public Component {
  public:
    static void Reflect(TypeBuilder<Blocks>& t);

    /// Damage stages before the group shatters on the next impact.
    static constexpr int _numOfHits = 3;

    /// Where the group's own effects appear; editor-set (none: the group's position).
    Ref<Transform> _fxPivot;
    /// The shared hit event; editor-set.
    ScriptableEvent<>* _Hit = nullptr;
    /// Gem sockets; one gem is cloned under each. Released sockets fly away from the group.
    std::vector<Ref<Transform>> _gems;
    /// Optional: a percentage every gem's pay is scaled by (an upgrade's value; 100 pays as
    /// is), rounded to the nearest whole money. Unset: gems pay lvl × k.
    FloatScriptableData* gemValuePercent = nullptr;

    /// Chooses the level and clones the gems.
    void OnFirstFrame() override;
    void OnDestroy() override;

    /// Collects the meshes and starts listening to the hit event (once).
    void SetUp();
    /// One impact: crack and release gems, or shatter on the fourth.
    void Hit();
    /// Bursts the group; goInGame returns the game to running, otherwise the still attached
    /// gems scatter and vanish without paying.
    void Shatter(bool goInGame);
    /// A failed gate's burst: Shatter(false) with the explosion's sound instead of the
    /// mining break's.
    void Explode();

    /// The gem level of a group at world height y: floor(|trunc(y) + 2| / 3).
    static int LevelFromHeight(float y);
    /// Gems released per impact: ceil(sockets / 3).
    static int GemsPerHit(int sockets);

    /// What one gem of `level` pays for a draw of k in 5..9: level × k, scaled by `percent`
    /// when one is given.
    static int GemPay(int level, int k, const FloatScriptableData* percent);
    /// Coins an earning of `money` shows: one per 8 started, 2 to 6; none for nothing.
    static int CoinsFor(int money);
    /// Shows an earning of `money` already counted as coins springing up at `at` and flying to
    /// the money counter (the scene's coin pool; nothing without one).
    static void BurstCoins(const glm::vec3& at, int money, const Transform* facing);

    /// Every skinned mesh on the group and its active descendants, filled by SetUp.
    const std::vector<Ref<SkinnedMeshRenderer>>& BlockMeshes() const { return _blocks; }
    /// Impacts taken so far.
    int CurHit() const { return _curHit; }
    /// The gem level: the gate's object index, or from the group's height in the shaft.
    int Lvl() const { return lvl; }

  private:
    void ShatterWith(bool goInGame, const char* sound);
    void Release(Transform& socket);
    void Scatter(Transform& socket);
    Transform* FlightParent() const;
    void StopListening();
    // Leaves through the event's set, never the asset: the asset may go before the scene.
    BankConnection hitConnection_;
    std::vector<Ref<SkinnedMeshRenderer>> _blocks;
    int _curHit = 0;
    int lvl = 0;
    bool shattered_ = false;
};

}  // namespace em
