/*
 * Runs a minable group of blocks whose sockets carry gems. The first frame picks the group's level
 * and fills the sockets; SetUp then gathers the meshes and connects the group to the hit event.
 * Successive hits deform the meshes and send off sockets in batches, each paying money when its
 * flight ends, until one hit too many shatters the group. The hit count and the shattered flag tie
 * these steps together, and sockets are moved out of the group before it is destroyed so that
 * their flights can finish.
 */
#include "track/blocks.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "economy/coins_pool.h"
#include "feedback/vfx_controller.h"
#include "flow/game_controller.h"
#include "foundations/value_traits.h"
#include "platform/audio/sound.h"
#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/tween/transform_tweens.h"
#include "track/mining_gate.h"
#include "ui/ui_to_world.h"

namespace em {

namespace {
void SpawnHitBlock(const glm::vec3& at) {
    if (VFXController* vfx = VFXController::Instance())
        vfx->SpawnFX(VFXController::FXs::HitBlock, at, nullptr, 0.0f);
}
}  // namespace

namespace {
// Reused by every group's look-up: mining a gate gathers its meshes without allocating.
std::vector<SkinnedMeshRenderer*>& FoundMeshes() {
    // One list per thread serves all groups, and the next call empties it, so a caller must finish
    // with the result or copy it before anyone asks again.
    thread_local std::vector<SkinnedMeshRenderer*> found;
    found.clear();
    return found;
}
}  // namespace

void Blocks::Reflect(TypeBuilder<Blocks>& t) {
    t.Field("_fxPivot", &Blocks::_fxPivot)
        .Field("_Hit", &Blocks::_Hit)
        .Field("_gems", &Blocks::_gems)
        .Field("gemValuePercent", &Blocks::gemValuePercent)
        .Operation("SetUp", &Blocks::SetUp)
        .Operation("Hit", &Blocks::Hit)
        .Operation("Shatter", &Blocks::Shatter);
}

// The truncated height is shifted by 2 and divided into bands of three: 4.7 becomes 4, then 6 / 3
// gives level 2; -0.5 becomes 0, then 2 / 3 gives level 0. The absolute value mirrors the bands
// below -2, so -8.2 also gives 2.
int Blocks::LevelFromHeight(float y) {
    const int t = static_cast<int>(y);  // toward zero
    return static_cast<int>(std::floor(static_cast<float>(std::abs(t + 2)) / 3.0f));
}

// Rounds up so that three hits cover all sockets: 7 sockets give 3 per hit, released as 3, 3 and
// 1.
int Blocks::GemsPerHit(int sockets) {
    return static_cast<int>(std::ceil(static_cast<float>(sockets) / 3.0f));
}

void Blocks::OnFirstFrame() {
    {
        // Room for SetUp's list now, while the level loads.
        std::vector<SkinnedMeshRenderer*>& found = FoundMeshes();
        GetGameObject().GetComponentsInChildren<SkinnedMeshRenderer>(found);
        _blocks.reserve(found.size());
    }
    // Every gem leaves the group at a hit or as it shatters: room for them under the level.
    if (Transform* flight = FlightParent()) flight->MakeRoomForChildren(_gems.size());
    // A group listens to the hit event from its mining to its shatter, one group at a time.
    if (_Hit) _Hit->OnInvoked().Reserve(1);
    const Transform* parent = GetTransform().Parent();
    // A MiningGate on the direct parent decides the level; the height is used only without one.
    // The level selects the gem template here and scales the pay in Release.
    const MiningGate* gate = parent ? parent->GetGameObject().GetComponent<MiningGate>() : nullptr;
    lvl = gate ? gate->PickLvl() : LevelFromHeight(GetTransform().Position().y);
    if (_gems.empty()) return;
    const GameController* gc = GameController::Instance();
    const GemsData* gems = gc ? gc->GemsDataSet : nullptr;
    if (!gems) {
        Log::Error("Blocks: no GameController with a GemsDataSet; the sockets stay empty", this);
        return;
    }
    const TemplateRef gem = gems->GetGem(lvl);
    if (!gem) {
        Log::Error(fmt::format("Blocks: the gem table has no gem for level {}", lvl), this);
        return;
    }
    for (const Ref<Transform>& socket : _gems) {
        Transform* s = socket.Get();
        if (!s) continue;
        // The gem hangs under its socket, so the later tweens move and shrink the socket and the
        // gem goes with it.
        GameObject* g = Instantiate(gem, s);
        if (!g) continue;
        g->GetTransform().SetLocalPosition(glm::vec3(0.0f));
        g->GetTransform().SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

void Blocks::SetUp() {
    _blocks.clear();
    std::vector<SkinnedMeshRenderer*>& found = FoundMeshes();
    GetGameObject().GetComponentsInChildren<SkinnedMeshRenderer>(found);
    for (SkinnedMeshRenderer* r : found)
        _blocks.emplace_back(r);
    // Calling SetUp again refreshes the mesh list but must not connect twice, or one event would
    // count as two hits.
    if (!hitConnection_.Connected() && _Hit)
        hitConnection_ = _Hit->OnInvoked().Connect(VoidHandler::Method<&Blocks::Hit>(*this));
}

void Blocks::StopListening() {
    hitConnection_.Reset();
}

// Covers a group removed without shattering, whose handler would otherwise still point at it.
void Blocks::OnDestroy() {
    StopListening();
}

Transform* Blocks::FlightParent() const {
    // Released gems leave the group but stay inside the level, so nothing outlives it.
    Transform* p = GetTransform().Parent();
    // Null for a group without a parent; released sockets then get no parent at all.
    return p ? &p->Root() : nullptr;
}

void Blocks::Hit() {
    if (shattered_) return;
    const int sockets = static_cast<int>(_gems.size());
    const int a = GemsPerHit(sockets);
    _curHit += 1;
    if (Trace::Enabled())
        Trace::Write("blocks_hit",
                     {{"blocks", std::string(GetGameObject().Name())}, {"hit", _curHit}});
    // _numOfHits decides only when the group breaks. The deformation and the gem batches are both
    // built on three hits, so changing it alone does not respread them.
    if (_curHit > _numOfHits) {
        SpawnHitBlock(_fxPivot ? _fxPivot->Position() : GetTransform().Position());
        Shatter(true);
        return;
    }
    // Hits 1, 2 and 3 give weights of about 33, 67 and 100.
    const float weight = static_cast<float>(_curHit) / 3.0f * 100.0f;
    for (const Ref<SkinnedMeshRenderer>& r : _blocks)
        if (SkinnedMeshRenderer* m = r.Get()) m->SetBlendShapeWeight(0, weight);
    // Hit n takes the sockets from a * (n - 1) up to a * n: with 7 sockets and a = 3, the second
    // hit releases 3 to 5 and the third only 6, stopped by the socket count. Entries stay in _gems
    // after release, which keeps these indices valid.
    for (int i = a * (_curHit - 1); i < a * _curHit && i < sockets; ++i)
        if (Transform* s = _gems[static_cast<size_t>(i)].Get()) Release(*s);
}

void Blocks::Release(Transform& socket) {
    const glm::vec2 c = Random::InsideUnitCircle();
    const float r = Random::Range(0.5f, 1.0f);
    socket.SetParent(FlightParent(), true);
    const glm::vec3 p = socket.Position();
    const glm::vec3 to{p.x + c.x * r, p.y, p.z + c.y * r - 4.5f};
    const float height = Random::Range(0.5f, 1.0f);
    // The flight can outlast the group, so the callbacks capture copies of its members and never
    // the group itself. The percentage asset is still read at landing, so a change made during the
    // flight counts.
    const int level = lvl;
    const FloatScriptableData* percent = gemValuePercent;
    Transform* s = &socket;
    Tweens::Jump(socket, to, height, 1, 0.35f)
        .SetEase(Ease::OutSine)
        .OnComplete([s, level, percent, p] {
            // The counter's position is taken when the jump ends; without a UIToWorld the gem
            // shrinks where it landed.
            const UIToWorld* ui = UIToWorld::Instance();
            const glm::vec3 counter = ui ? ui->GetPos() : s->Position();
            Tweens::Scale(*s, 0.0f, 0.25f).SetEase(Ease::Linear);
            Tweens::Move(*s, counter, 0.25f)
                .SetEase(Ease::Linear)
                .OnComplete([s, level, percent, p] {
                    // k is drawn as the gem lands.
                    const int pay = GemPay(level, Random::Range(5, 10), percent);
                    if (Trace::Enabled()) Trace::Write("gem_paid", {{"money", pay}});
                    Sound::Play("gem");  // at the money counter, in the middle of the screen
                    if (GameController* gc = GameController::Instance()) gc->AddMoney(pay);
                    // The pay shows as coins springing from where the gem was cut.
                    BurstCoins(p, pay, nullptr);
                    Destroy(&s->GetGameObject());  // its flight is over
                });
        });
    SpawnHitBlock(p);
}

// The unpaid counterpart of Release: the gem hops to a point at its own height, at most 2.5 units
// away, and vanishes. Jump and shrink both last 0.6 s, so the object is destroyed as the hop ends.
void Blocks::Scatter(Transform& socket) {
    socket.SetParent(FlightParent(), true);
    const glm::vec2 c = Random::InsideUnitCircle();
    const float r = Random::Range(1.0f, 2.5f);
    const glm::vec3 p = socket.Position();
    const float height = Random::Range(0.5f, 2.0f);
    Transform* s = &socket;
    Tweens::Jump(socket, {p.x + c.x * r, p.y, p.z + c.y * r}, height, 1, 0.6f)
        .SetEase(Ease::OutSine);
    Tweens::Scale(socket, 0.0f, 0.6f).SetEase(Ease::OutSine).OnComplete([s] {
        Destroy(&s->GetGameObject());
    });
    SpawnHitBlock(p);
}

// Grows by one coin per 8 money within 2 to 6: 5 money shows 2 coins, 20 shows 3, and 40 or more
// shows 6. Nothing earned shows none.
int Blocks::CoinsFor(int money) {
    if (money <= 0) return 0;
    return std::clamp(money / 8 + 1, 2, 6);
}

// Display only: the caller adds the money itself, and without a pool just the coins are missing.
void Blocks::BurstCoins(const glm::vec3& at, int money, const Transform* facing) {
    if (CoinsPool* pool = CoinsPool::Existing()) pool->BurstEarned(at, CoinsFor(money), facing);
}

// Level 4 with k = 6 gives 24, and a percentage of 150 turns that into 36. Without a percentage
// asset the base is paid unchanged.
int Blocks::GemPay(int level, int k, const FloatScriptableData* percent) {
    const int base = SaturatingMultiply(level, k);
    if (!percent) return base;
    // A huge gem-value percentage pays the most an int holds, never a wrapped negative amount.
    return SaturatingRound(static_cast<double>(base) * percent->Value() / 100.0);
}

void Blocks::Shatter(bool goInGame) {
    ShatterWith(goInGame, "block_break");
}

void Blocks::Explode() {
    ShatterWith(false, "explosion");
}

void Blocks::ShatterWith(bool goInGame, const char* sound) {
    // The flag is set before anything else happens, so a repeated call neither plays the effects
    // nor ends mining twice.
    if (shattered_) return;
    shattered_ = true;
    const glm::vec3 at = _fxPivot ? _fxPivot->Position() : GetTransform().Position();
    SpawnHitBlock(at);
    Sound::PlayAt(sound, at);
    if (Trace::Enabled())
        Trace::Write("blocks_shatter",
                     {{"blocks", std::string(GetGameObject().Name())}, {"goInGame", goInGame}});
    // A mined-out group ends the mining state; otherwise the gems still attached are thrown about
    // without pay.
    if (goInGame) {
        if (GameController* gc = GameController::Instance()) gc->SetMining(false);
    } else {
        // Sockets released by earlier hits have left the group and are in flight towards their
        // pay, so the parent check keeps them from being scattered too.
        for (const Ref<Transform>& socket : _gems)
            if (Transform* s = socket.Get(); s && s->IsChildOf(GetTransform())) Scatter(*s);
    }
    // The last hit may have arrived through this very connection, which is then cut from inside
    // its own handler.
    StopListening();
    Destroy(&GetGameObject());
}

}  // namespace em
