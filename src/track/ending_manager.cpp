#include "track/ending_manager.h"

#include <fmt/format.h>

#include <cmath>

#include "flow/game_controller.h"
#include "flow/level.h"
#include "foundations/value_traits.h"
#include "platform/content/instantiate.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/tween/transform_tweens.h"
#include "player/evolution_unit_manager.h"
#include "player/object_data.h"
#include "player/player.h"
#include "player/player_controller.h"
#include "track/tool_instance.h"
#include "track/track_time.h"

namespace em {

namespace {

// The shaft's trace records are built here, not in the sequences that write them: the web
// build's compiler mishandles the temporaries of an initializer list built inside a coroutine
// frame (the end shaft wrote out of bounds), so a sequence only calls these. Not inlined, so
// that the list stays out of the coroutine after optimisation too.
[[gnu::noinline]] void TraceWin(int steps, const char* why) {
    if (Trace::Enabled()) Trace::Write("ending_win", {{"steps", steps}, {"why", why}});
}

[[gnu::noinline]] void TraceStep(int step, int units, int amount, int money) {
    if (Trace::Enabled())
        Trace::Write(
            "shaft_step",
            {{"step", step}, {"units", units}, {"cost", -int64_t{amount}}, {"money", money}});
}

}  // namespace

void EndingManager::Reflect(TypeBuilder<EndingManager>& t) {
    t.Field("_minePivot", &EndingManager::_minePivot)
        .Field("_blocks", &EndingManager::_blocks)
        .Field("playerEvolutionUnitData", &EndingManager::playerEvolutionUnitData)
        .Field("losePerMine", &EndingManager::losePerMine, {0, 1'000'000})
        .Field("onStartEnding", &EndingManager::onStartEnding)
        .Operation("EndingTrigger", &EndingManager::EndingTrigger);
}

int EndingManager::StepCost(int i, int lose) {
    const float grow = std::log(static_cast<float>(i) + 1.0f) + 1.0f;
    return SaturatingTruncate(std::floor(grow * -static_cast<float>(lose)));
}

void EndingManager::EndingTrigger() {
    if (started_) return;  // the shaft is mined once
    started_ = true;
    if (Trace::Enabled()) Trace::Write("ending_start", {{"groups", _blocks.size()}});
    if (GameController* gc = GameController::Instance()) gc->StartEOl();
    PlayerController* pc = PlayerController::Instance();
    if (pc) {
        Transform& body = pc->GetTransform();
        // Put back after Ending_Move, so the pull starts where the player stood whatever that call
        // does to the position.
        const glm::vec3 at = body.Position();
        pc->Ending_Move();
        body.SetPosition(at);
    }
    if (Player* player = Player::Instance()) player->EndRace();
    if (pc && _minePivot) {
        Tweens::Move(pc->GetTransform(), _minePivot->Position(), kToPivot)
            .SetEase(Ease::Linear)
            .OnComplete([this] { StartSequence(EOlLoop()); });
    } else {
        Log::Error(pc ? "EndingManager: no _minePivot; mining the shaft where the player stands"
                      : "EndingManager: no PlayerController; the level is won at once",
                   this);
        StartSequence(EOlLoop());
    }
    onStartEnding.Invoke();
}

StaticEvent& EndingManager::lastShatter() {
    static StaticEvent event;
    return event;
}

Sequence EndingManager::Finish(const char* why) {
    TraceWin(CurI, why);
    if (GameController* gc = GameController::Instance()) gc->Win();
    co_return;
}

Sequence EndingManager::EOlLoop() {
    // Each step is timed from the arrival on the pivot, so the steps keep their 0.6 s rhythm.
    const double arrival = Time::Now();
    PlayerController* pc = PlayerController::Instance();
    for (int step = 0;; ++step) {
        const double begin = arrival + kBeforeStep + step * (kSwingToImpact + kAfterDrop);
        co_await WaitUntilTime(begin);
        const int units = playerEvolutionUnitData ? playerEvolutionUnitData->Value() : 0;
        if (units <= 0) {
            co_await Finish("no units left");
            co_return;
        }
        if (CurI >= static_cast<int>(_blocks.size())) {
            co_await Finish("shaft mined out");
            co_return;
        }
        Blocks* group = _blocks[static_cast<size_t>(CurI)].Get();
        ToolInstance* tool =
            pc ? pc->GetGameObject().GetComponentInChildren<ToolInstance>() : nullptr;
        if (!tool || !group) {
            Log::Error(fmt::format("EndingManager: {} at step {}; the level is won here",
                                   !tool ? "the player carries no tool" : "no block group", CurI),
                       this);
            co_await Finish(!tool ? "no tool" : "no block group");
            co_return;
        }
        // The step lands with the tool's blow (its swing clip's event): the group breaks as the
        // blow sounds, and the units it costs change the tool only after the blow. A swing that
        // never strikes leaves the step to the end of its 0.6 s.
        const Ref<ToolInstance> swinging(tool);
        const int strikes = tool->Strikes();
        tool->EolMine();
        while (Time::Now() < begin + kSwingToImpact + kAfterDrop) {
            const ToolInstance* t = swinging.Get();
            if (!t || t->Strikes() != strikes) break;
            co_await NextFrame();
        }
        const int amount = StepCost(CurI, losePerMine);
        const int money = SaturatingMultiply(amount, -5);
        TraceStep(CurI, units, amount, money);
        EvolutionUnitManager::Instance()->UpdateEvolutionUnit(amount);
        if (Player* player = Player::Instance()) player->SetObject(true);
        if (Blocks* g = _blocks[static_cast<size_t>(CurI)].Get()) {
            // The step's money springs out of the group as coins for the counter.
            Blocks::BurstCoins(g->GetTransform().Position() + glm::vec3(0.0f, 1.0f, 0.0f), money,
                               pc ? &pc->GetTransform() : nullptr);
            g->Shatter(false);
        }
        const bool lastGroup = CurI + 1 >= static_cast<int>(_blocks.size());
        const bool unitsGone = playerEvolutionUnitData && playerEvolutionUnitData->Value() <= 0;
        if (lastGroup || unitsGone) lastShatter().Raise();
        if (pc) {
            Transform& body = pc->GetTransform();
            Tweens::Move(body, body.Position() - glm::vec3(0.0f, kDrop, 0.0f), kDropTime)
                .SetEase(Ease::Linear);
        }
        co_await WaitUntilTime(begin + kSwingToImpact + kAfterDrop);  // the drop runs meanwhile
        CurI += 1;
    }
}

void EndingObjectVisualizer::Reflect(TypeBuilder<EndingObjectVisualizer>& t) {
    t.Field("spinSpeed", &EndingObjectVisualizer::spinSpeed)
        .Operation("Toggle", &EndingObjectVisualizer::Toggle);
}

void EndingObjectVisualizer::OnEnable() {
    levelStarted_ = Level::levelStarted().Connect([this](Level*) { Prepare(); });
}

void EndingObjectVisualizer::OnDisable() {
    levelStarted_.Reset();
}

void EndingObjectVisualizer::OnFrame() {
    if (GameObject* shown = shown_.Get())
        shown->GetTransform().Rotate({0.0f, spinSpeed * Time::DeltaTime(), 0.0f});
}

void EndingObjectVisualizer::Prepare() {
    const Player* player = Player::Instance();
    const ObjectDataBank* bank = player ? player->objectDataBankRef : nullptr;
    if (!bank) return;
    const std::vector<ObjectData*>& list = bank->objectDatasList;
    // A later level of the same timeline keeps the copies made for the first.
    bool same = copies_.size() == list.size();
    for (size_t i = 0; same && i < list.size(); ++i)
        same = copies_[i].data == list[i] && copies_[i].object;
    if (same) return;
    Hide();
    for (Copy& c : copies_)
        if (GameObject* g = c.object.Get()) Destroy(g);
    copies_.clear();
    for (const ObjectData* d : list) {
        Copy copy;
        copy.data = d;
        if (GameObject* clone =
                d && d->prefab ? Instantiate(d->prefab, &GetTransform()) : nullptr) {
            Transform& t = clone->GetTransform();
            copy.position = t.LocalPosition();
            copy.rotation = t.LocalRotation();
            copy.scale = t.LocalScale();
            copy.object = clone;
        }
        copies_.push_back(std::move(copy));
    }
    // All awake at once and only then hidden: the event lists they joined and the particle
    // storage their effects took keep room for them, so showing one at the win takes nothing.
    for (const Copy& c : copies_)
        if (GameObject* g = c.object.Get()) g->SetActive(false);
}

void EndingObjectVisualizer::Hide() {
    GameObject* earlier = shown_.Get();
    shown_ = nullptr;
    if (!earlier) return;
    for (const Copy& c : copies_)
        if (c.object.Get() == earlier) {
            earlier->SetActive(false);
            return;
        }
    Destroy(earlier);
}

void EndingObjectVisualizer::Toggle() {
    const Player* player = Player::Instance();
    const ObjectData* data = player ? player->GetCurrentObjectData() : nullptr;
    if (!data || !data->prefab) {
        Log::Warning("EndingObjectVisualizer: the player carries no object to show", this);
        return;
    }
    Hide();
    for (const Copy& c : copies_) {
        GameObject* copy = c.data == data ? c.object.Get() : nullptr;
        if (!copy) continue;
        Transform& t = copy->GetTransform();
        t.SetLocalPosition(c.position);
        t.SetLocalRotation(c.rotation);
        t.SetLocalScale(c.scale);
        copy->SetActive(true);
        shown_ = copy;
        return;
    }
    shown_ = Instantiate(data->prefab, &GetTransform());
}

}  // namespace em
