/*
 * Applies changes to the player's unit count, which lives in a shared data asset, and fires the
 * feedback that goes with them. Both UpdateEvolutionUnit overloads go through Apply first and stop
 * there if no asset is set. The form with a colour serves the run and can lose the level, while
 * the form without one turns the amount into money. The registration function must run before
 * content can name the component or its enums.
 */
#include "player/evolution_unit_manager.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

#include "economy/money_particle_manager.h"
#include "feedback/hit_fx_canvas.h"
#include "flow/game_controller.h"
#include "platform/content/content.h"
#include "platform/core/log.h"
#include "platform/services/haptics.h"
#include "player/player.h"

namespace em {

namespace {

// Every unit spent in the end-of-level shaft earns this much money.
constexpr int64_t kMoneyPerUnit = 5;
// Seconds the screen flashes in the change's colour.
constexpr float kFlashSeconds = 0.4f;

// Narrows a 64-bit result to int by pinning it to the nearer end of the range, so 2147483647 + 1
// stays 2147483647 instead of wrapping negative.
int Saturate(int64_t v) {
    if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

void EvolutionUnitManager::Reflect(TypeBuilder<EvolutionUnitManager>& t) {
    // The operation name "UpdateEvolutionUnit" reaches the overload that pays money, through
    // AddUnits; content that wants the run's form has to call "CollectUnits".
    t.Field("playerEvolutionUnitData", &EvolutionUnitManager::playerEvolutionUnitData)
        .Field("canBeNegative", &EvolutionUnitManager::canBeNegative)
        .Field("onUnitsChanged", &EvolutionUnitManager::onUnitsChanged)
        .Field("pickupColor", &EvolutionUnitManager::pickupColor)
        .Operation("UpdateEvolutionUnit", &EvolutionUnitManager::AddUnits)
        .Operation("CollectUnits", &EvolutionUnitManager::CollectUnits);
}

bool EvolutionUnitManager::Apply(int amount) {
    if (!playerEvolutionUnitData) {
        Log::Error("EvolutionUnitManager: no playerEvolutionUnitData is set; units unchanged",
                   this);
        return false;
    }
    // Listeners see the raw sum, negative or not; only the int range's ends are held.
    playerEvolutionUnitData->SetValue(
        Saturate(static_cast<int64_t>(playerEvolutionUnitData->Value()) + amount));
    return true;
}

void EvolutionUnitManager::UpdateEvolutionUnit(int amount, const Color& effectColor) {
    if (!Apply(amount)) return;
    if (!canBeNegative && playerEvolutionUnitData->Value() < 0) {
        // Lose runs while the asset still holds the negative sum. With 3 units and an amount of
        // -10, the asset goes to -7, the level is lost, then the value becomes 0.
        if (GameController* gc = GameController::Instance())
            gc->Lose();
        else
            Log::Warning(
                "EvolutionUnitManager: units ran out but no GameController can lose the level",
                this);
        playerEvolutionUnitData->SetValue(0);
    }
    HitFXCanvas::Instance()->TemporaryHit(effectColor, kFlashSeconds);
    // A change of nothing counts as a loss on the calendar.
    if (amount >= 1)
        CalendarTextVisual::Instance()->TogglePositive();
    else
        CalendarTextVisual::Instance()->ToggleNegative();
    // Listeners get the requested amount, not the clamped difference: -10 on 3 units still reports
    // -10.
    onUnitsChanged.Invoke(amount);
    Haptics::Light();
    if (Player* p = Player::Instance()) p->SetObject(true);
}

void EvolutionUnitManager::UpdateEvolutionUnit(int amount) {
    if (!Apply(amount)) return;
    if (!canBeNegative && playerEvolutionUnitData->Value() < 0)
        playerEvolutionUnitData->SetValue(0);
    CalendarTextVisual::Instance()->TogglePositive();
    onUnitsChanged.Invoke(amount);
    // Widening before llabs keeps the lowest int valid, since its magnitude does not fit in an
    // int. Pay follows the requested amount, so -10 earns 50 even if the units were clamped at 0.
    const int64_t money = std::llabs(static_cast<int64_t>(amount)) * kMoneyPerUnit;
    if (GameController* gc = GameController::Instance()) gc->AddMoney(Saturate(money));
    Haptics::Medium();
    // For the usual negative amount the pop-up shows the money earned.
    if (MoneyParticleManager* popup = MoneyParticleManager::Instance())
        popup->Popup(Saturate(-static_cast<int64_t>(amount) * kMoneyPerUnit));
}

void RegisterEvolutionUnitTypes() {
    RegisterEnum<EvolutionUnitManager::evolutionUnitType>(
        "evolutionUnitType", {{"UNIT1", EvolutionUnitManager::evolutionUnitType::UNIT1}});
    RegisterEnum<EvolutionUnitManager::evolutionUnitAction>(
        "evolutionUnitAction", {{"ADD", EvolutionUnitManager::evolutionUnitAction::ADD},
                                {"REMOVE", EvolutionUnitManager::evolutionUnitAction::REMOVE},
                                {"MULTIPLY", EvolutionUnitManager::evolutionUnitAction::MULTIPLY},
                                {"DIVIDE", EvolutionUnitManager::evolutionUnitAction::DIVIDE}});
    RegisterComponent<EvolutionUnitManager>("EvolutionUnitManager");
}

}  // namespace em
