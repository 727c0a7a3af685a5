/*
 * Compares the player's units with a demand read from the timeline, warns while the runner
 * approaches short of it, and settles pass or fail at the first contact. The demand is fixed on
 * the first frame, and the frame check and the contact use the same comparison, so sign and
 * outcome agree. Contact latches the gate, which ends the frame checks; the slower consequences
 * run in sequences one frame later. A passed gate then counts its label down as shared hit events
 * arrive. The event that announces a failure keeps replaced lists alive while a raise is still
 * reading them.
 */
#include "track/mining_gate.h"

#include <cmath>

#include "feedback/vfx_controller.h"
#include "flow/game_controller.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "platform/tween/transform_tweens.h"
#include "player/evolution_unit_manager.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "track/evolution_unit_tag.h"

namespace em {

// StaticEvent ----------------------------------------------------------------------------------

void StaticEvent::Subscribe(const Component& owner, std::function<void()> callback) {
    // The copy drops entries whose owner is gone and any earlier entry of this owner, so an owner
    // has one callback at most, and subscribing again moves it to the end of the calling order.
    std::vector<Entry> next;
    next.reserve(entries_.size() + 1);
    for (const Entry& e : entries_)
        if (e.owner && e.owner.Get() != &owner) next.push_back(e);
    next.push_back({const_cast<Component*>(&owner), std::move(callback)});
    Replace(std::move(next));
}

// During a raise the old list is still being walked, so an owner that unsubscribes may get one
// more call if its turn had not come yet.
void StaticEvent::Unsubscribe(const Component& owner) {
    std::vector<Entry> next;
    next.reserve(entries_.size());
    for (const Entry& e : entries_)
        if (e.owner && e.owner.Get() != &owner) next.push_back(e);
    Replace(std::move(next));
}

void StaticEvent::Replace(std::vector<Entry> next) {
    // A raise in progress reads the old list through its own pointer: moving it keeps its
    // storage (and the callback being called) where it is.
    if (raising_ > 0) retired_.push_back(std::move(entries_));
    // Outside a raise this frees the old list at once.
    entries_ = std::move(next);
}

void StaticEvent::Raise() {
    // Pointer and count are taken once, because a callback may replace entries_ while the loop
    // runs.
    const Entry* entries = entries_.data();
    const size_t count = entries_.size();
    ++raising_;
    // A destructor does the counting down so that it also happens if a callback throws. In a
    // nested raise the inner one brings the count from 2 to 1 and keeps the retired lists, which
    // the outer loop may still be reading.
    struct Leave {
        StaticEvent& event;
        ~Leave() {
            if (--event.raising_ == 0) event.retired_.clear();
        }
    } leave{*this};
    // The owner is tested just before its call, so one destroyed by an earlier callback of this
    // raise is skipped.
    for (size_t i = 0; i < count; ++i)
        if (entries[i].owner && entries[i].callback) entries[i].callback();
}

// MiningGate -----------------------------------------------------------------------------------

StaticEvent& MiningGate::failedGate() {
    static StaticEvent event;
    return event;
}

void MiningGate::Reflect(TypeBuilder<MiningGate>& t) {
    t.Field("_blocks", &MiningGate::_blocks)
        .Field("_text", &MiningGate::_text)
        .Field("_pickLvl", &MiningGate::_pickLvl, {0, 1000})
        .Field("takeIfFailed", &MiningGate::takeIfFailed, {0, 1'000'000})
        .Field("_sign", &MiningGate::_sign)
        .Field("readyColor", &MiningGate::readyColor)
        .Field("shortColor", &MiningGate::shortColor)
        .Field("passedColor", &MiningGate::passedColor)
        .Field("warnDistance", &MiningGate::warnDistance)
        .Operation("UpdateVal", &MiningGate::UpdateVal);
}

void MiningGate::OnFirstFrame() {
    const Player* player = Player::Instance();
    trueVal = player ? player->GetValByLvl(_pickLvl) : 0;
    if (!player) Log::Error("MiningGate: no Player in the scene; the gate demands 0 units", this);
    if (TextLabel* label = _text.Get()) {
        label->SetText(std::to_string(trueVal));
        // Kept as the resting size, which UpdateVal restores before each pulse.
        _textScale = label->GetTransform().LocalScale();
    }
}

MiningGate::Failure& MiningGate::LastFailure() {
    // One record shared by all mining gates: a new failure overwrites the last, and the time stays
    // at -1 until the first.
    static Failure failure;
    return failure;
}

void MiningGate::OnFrame() {
    if (reacted_) return;
    const Player* player = Player::Instance();
    if (!player) return;
    const bool enough = player->CurrentLvl() >= trueVal;
    // signShort_ starts false, which looks the same as "enough", so signPainted_ is needed to
    // force the first paint.
    if (signShort_ != !enough || !signPainted_) {
        signShort_ = !enough;
        signPainted_ = true;
        PaintSign(enough ? readyColor : shortColor);
    }
    const Transform& runner = player->GetTransform();
    // Distance along the runner's heading, sideways offset ignored. A gate at z = 40 with the
    // runner at z = 15 facing +z is 25 ahead, within the default 30; once passed it turns negative
    // and the warning ends.
    const float ahead = glm::dot(GetTransform().Position() - runner.Position(), runner.Forward());
    SetWarning(!enough && ahead > 0.0f && ahead <= warnDistance);
}

void MiningGate::OnDisable() {
    // A disabled gate gets no more frame checks to end its warning, so the tag would go on
    // pulsing.
    SetWarning(false);
}

void MiningGate::SetWarning(bool on) {
    // Only a change reaches the tag. Without this, gates that are not warning would switch off
    // another gate's warning on each frame.
    if (on == warning_) return;
    warning_ = on;
    if (on || EvolutionUnitTag::HasInstance()) EvolutionUnitTag::Instance()->SetWarning(on);
}

void MiningGate::PaintSign(const Color& c) {
    if (MeshRenderer* sign = _sign.Get())
        sign->GetMaterial().SetColor(EvolutionUnitTag::BaseColor, c);
}

void MiningGate::OnTriggerEnter(Collider& other) {
    // Only the player, and only once: a second collider of the player, or coming back to a
    // gate whose group is gone, starts nothing.
    if (!other.GetGameObject().CompareTag("Player") || reacted_) return;
    // Set before the event is raised or anything starts, so nothing triggered from here can enter
    // again. It also stops OnFrame from repainting the sign.
    reacted_ = true;
    const Player* player = Player::Instance();
    const int units = player ? player->CurrentLvl() : 0;
    const bool pass = units >= trueVal;
    if (Trace::Enabled())
        Trace::Write("mining_gate", {{"gate", std::string(GetGameObject().Name())},
                                     {"units", units},
                                     {"required", trueVal},
                                     {"pass", pass}});
    // OnFrame returns early from now on and would no longer clear the warning.
    SetWarning(false);
    if (!pass) {
        // Recorded before the raise, so subscribers can already read this failure.
        LastFailure() = {this, units, trueVal, Time::Now()};
        failedGate().Raise();
        StartSequence(Failed());
        return;
    }
    StartSequence(Wait());
    // A missing group is reported but the pass stands, and mining still begins on the next frame.
    if (Blocks* b = _blocks.Get()) {
        b->SetUp();
    } else {
        Log::Error("MiningGate: no _blocks group to mine", this);
    }
    if (Collider* own = GetGameObject().GetComponent<Collider>()) own->SetEnabled(false);
    // Lets UpdateVal through for this gate alone; the hit event is shared, so other gates hear it
    // too.
    _curGate = this;
    PaintSign(passedColor);
}

Sequence MiningGate::Wait() {
    // By the next frame OnTriggerEnter has finished, so the blocks are set up before mining is
    // switched on.
    co_await NextFrame();
    if (GameController* gc = GameController::Instance()) gc->SetMining(true);
}

Sequence MiningGate::Failed() {
    co_await NextFrame();
    Blocks* blocks = _blocks.Get();
    const Transform* pivot = blocks ? blocks->_fxPivot.Get() : nullptr;
    // Copied before Explode, so the effect's place does not depend on what the explosion does to
    // the group. Without a pivot the gate's own position serves.
    const glm::vec3 at = pivot ? pivot->Position() : GetTransform().Position();
    if (blocks) blocks->Explode();
    if (PlayerController* pc = PlayerController::Instance()) pc->HitWall();
    EvolutionUnitManager::Instance()->UpdateEvolutionUnit(-takeIfFailed, kFailColor);
    if (VFXController* vfx = VFXController::Instance())
        vfx->SpawnFX(VFXController::FXs::Explosion, at, nullptr, 0.0f);
}

void MiningGate::UpdateVal() {
    if (_curGate.Get() != this) return;
    cur += 1;
    // The share left is rounded down: a demand of 10 shows 7, 5, 2 and 0 over four hits.
    const float left =
        std::floor((1.0f - 0.25f * static_cast<float>(cur)) * static_cast<float>(trueVal));
    TextLabel* label = _text.Get();
    if (!label) return;
    label->SetText(std::to_string(static_cast<int>(left)));
    Transform& t = label->GetTransform();
    // A hit may land while the last pulse still runs. The pulse returns to the scale it started
    // from, so starting from an enlarged label would leave it enlarged.
    Tweens::Kill(t);
    t.SetLocalScale(_textScale);
    // Two yoyo loops go up to 1.2 times the size and back, 0.3 s in all.
    Tweens::Scale(t, _textScale * 1.2f, 0.15f).SetEase(Ease::InOutSine).SetLoops(2, LoopType::Yoyo);
    if (cur == 4) label->GetGameObject().SetActive(false);
}

}  // namespace em
