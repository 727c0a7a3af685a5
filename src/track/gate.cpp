/*
 * Turns a gate's parameters into a drawn value, shows that value on the gate, and applies it to
 * the player's units when the player's collider touches the volume. One drawn value feeds the
 * label, the trace and the payment, so what the player reads is what counts. Removing, multiplying
 * and dividing act once on entry, while adding builds up a fraction over the physics steps spent
 * inside and pays whole units from it. A separate active flag, which a timed sequence can clear
 * and restore, decides whether contact counts. Bad factors are caught earlier, while the
 * parameters are read from content.
 */
#include "track/gate.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <limits>

#include "economy/unit_conversion.h"
#include "foundations/value_traits.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"

namespace em {

namespace {
constexpr const char* kPlayerTag = "Player";
constexpr float kTemporaryDisableSeconds = 0.5f;
// Below this a multiplying or dividing gate changes nothing (x1, ÷1) or breaks (÷0, x-1).
constexpr int kLowestFactor = 2;

const char* ActionName(Gate::evolutionUnitAction a) {
    switch (a) {
        case Gate::evolutionUnitAction::ADD:
            return "ADD";
        case Gate::evolutionUnitAction::REMOVE:
            return "REMOVE";
        case Gate::evolutionUnitAction::MULTIPLY:
            return "MULTIPLY";
        case Gate::evolutionUnitAction::DIVIDE:
            return "DIVIDE";
    }
    // Reached only by a value outside the four enumerators, for example one cast from an integer.
    return "?";
}
}  // namespace

void Gate::GateParameters::Reflect(TypeBuilder<GateParameters>& t) {
    // The fixed value is declared with limits here but the range's two floats are not, which is
    // why CalculAndGetGateValue holds them itself.
    t.Field("_gateUnitType", &GateParameters::_gateUnitType)
        .Field("_gateAction", &GateParameters::_gateAction)
        .Field("_evolutionUnitValue", &GateParameters::_evolutionUnitValue, {0, 1'000'000})
        .Field("useRange", &GateParameters::useRange)
        .Field("_evolutionUnitRangeValue", &GateParameters::_evolutionUnitRangeValue);
}

int Gate::GateParameters::CalculAndGetGateValue() const {
    if (!useRange) return _evolutionUnitValue;
    // Truncated toward zero and held to a million either way, however large its floats are.
    const auto bound = [](float v) {
        // 12.9 becomes 12 and -3.7 becomes -3. 5e9 does not fit an int, so the truncation has to
        // saturate before the clamp brings it to 1,000,000.
        return std::clamp(SaturatingTruncate(v), -1'000'000, 1'000'000);
    };
    // A range of (2.0, 5.9) draws 2, 3 or 4, since the upper end is exclusive. If both ends were
    // cut to 1,000,000 the range is empty and gives 1,000,000.
    return Random::Range(bound(_evolutionUnitRangeValue.x), bound(_evolutionUnitRangeValue.y));
}

int Gate::GateParameters::LowestValue() const {
    // Not held to a million like the drawn value; the load check compares it with 2, so a large
    // lower end makes no difference there.
    return useRange ? SaturatingTruncate(_evolutionUnitRangeValue.x) : _evolutionUnitValue;
}

void Codec<Gate::GateParameters>::Read(const Json& json, Gate::GateParameters& out,
                                       ReadContext& ctx) {
    // The fields must be filled in first, because the check below depends on the action, the range
    // switch and the values together.
    StructCodec<Gate::GateParameters>::Read(json, out, ctx);
    const auto action = out._gateAction;
    if (action != Gate::evolutionUnitAction::MULTIPLY &&
        action != Gate::evolutionUnitAction::DIVIDE)
        return;
    // Testing the lower end covers the whole range, as no draw falls below it. A lower end of 1.9
    // truncates to 1 and is refused, although most of its range might lie higher.
    const int lowest = out.LowestValue();
    if (lowest >= kLowestFactor) return;
    // A dividing gate with the range (1, 4) reports "a DIVIDE gate needs a divisor of 2 or more at
    // the range's lower end, found 1".
    ctx.Error(fmt::format("a {} gate needs a {} of {} or more{}, found {}", ActionName(action),
                          action == Gate::evolutionUnitAction::DIVIDE ? "divisor" : "factor",
                          kLowestFactor, out.useRange ? " at the range's lower end" : "", lowest));
}

int Gate::UnitsAfter(evolutionUnitAction action, int units, int value) {
    // The limits are 64-bit so that std::clamp gets three arguments of one type and the comparison
    // happens before narrowing to int.
    constexpr int64_t kMax = std::numeric_limits<int>::max();
    constexpr int64_t kMin = std::numeric_limits<int>::min();
    switch (action) {
        case evolutionUnitAction::MULTIPLY: {
            // Both are ints, so the product fits in 64 bits.
            const int64_t product = static_cast<int64_t>(units) * value;
            // 2,000,000,000 units x 2 is 4,000,000,000, which is held at 2,147,483,647 instead of
            // wrapping to a negative number.
            return static_cast<int>(std::clamp(product, kMin, kMax));
        }
        case evolutionUnitAction::DIVIDE: {
            // This also keeps a zero divisor away from the division below. Units of 0 or less come
            // out as 0.
            if (units <= 0 || value <= 0) return 0;  // a broken divisor takes all, never more
            return units / value;                    // both positive: rounds down
        }
        default:
            // Adding and removing are paid as plain changes by the trigger handlers, so there is
            // nothing to work out for them here.
            return units;
    }
}

void Gate::Reflect(TypeBuilder<Gate>& t) {
    t.Field("onTriggered", &Gate::onTriggered)
        .Field("onEnded", &Gate::onEnded)
        .Field("_gateParameters", &Gate::_gateParameters)
        .Field("positiveColor", &Gate::positiveColor)
        .Field("negativeColor", &Gate::negativeColor)
        .Field("offColor", &Gate::offColor)
        .Field("multiplyColor", &Gate::multiplyColor)
        .Field("divideColor", &Gate::divideColor)
        .Field("squareSpriteRenderer", &Gate::squareSpriteRenderer)
        .Field("topText", &Gate::topText)
        .Field("bottomText", &Gate::bottomText)
        .Field("isGateActive", &Gate::isGateActive)
        .Operation("UpdateVisual", &Gate::UpdateVisual)
        .Operation("TemporaryDisable", &Gate::TemporaryDisable);
}

void Gate::OnFirstFrame() {
    // Placement components push their parameters when they wake, before this runs. A gate with a
    // range is therefore drawn again here, and this later draw is the one that counts.
    UpdateVisual();
}

void Gate::UpdateVisual() {
    // With a range, each call may change the value, so call this only when a new draw is wanted.
    // The result is stored because the trigger handlers must pay the same number the label shows.
    gateValue = _gateParameters.CalculAndGetGateValue();
    const char* sign = nullptr;
    const Color* colour = nullptr;
    switch (_gateParameters._gateAction) {
        case evolutionUnitAction::REMOVE:
            sign = "-";
            colour = &negativeColor;
            break;
        case evolutionUnitAction::ADD:
            sign = "+";
            colour = &positiveColor;
            break;
        case evolutionUnitAction::MULTIPLY:
            sign = "x";
            colour = &multiplyColor;
            break;
        case evolutionUnitAction::DIVIDE:
            sign = "\u00F7";  // ÷
            colour = &divideColor;
            break;
    }
    // An action outside the enum leaves the square and label as they were, though the value has
    // already been redrawn.
    if (!sign) return;
    if (SpriteRenderer* square = squareSpriteRenderer.Get()) square->color = *colour;
    if (TextLabel* top = topText.Get()) {
        // A factor is a plain number: "x2", "÷3"; units carry the money sign: "+20$".
        const bool factor = _gateParameters._gateAction == evolutionUnitAction::MULTIPLY ||
                            _gateParameters._gateAction == evolutionUnitAction::DIVIDE;
        // The sign comes from the action and not from the number: a removing gate stores 20, shows
        // "-20$" and negates the value when it pays.
        top->SetText(sign + UnitConversion::ConvertNumber(static_cast<float>(gateValue)) +
                     (factor ? "" : "$"));
    }
}

void Gate::TemporaryDisable() {
    isGateActive = false;
    // Remembers that the gate owes itself a reactivation, so that OnEnable can finish the job if
    // the sequence is cut short.
    reenablePending_ = true;
    StartSequence(ReEnable());
}

Sequence Gate::ReEnable() {
    co_await WaitSeconds(kTemporaryDisableSeconds);
    isGateActive = true;
    reenablePending_ = false;
}

void Gate::OnEnable() {
    // The wait of a TemporaryDisable ended with the disable; finish it now.
    if (reenablePending_) {
        // The pending flag separates a wait that was cut short from a gate switched off in
        // content; the latter stays off when enabled.
        reenablePending_ = false;
        isGateActive = true;
    }
}

void Gate::OnPhysicsStep() {
    // Opens the next payment. OnTriggerStay relies on this running once per physics step,
    // otherwise an adding gate would stop after its first paying step.
    paidThisStep_ = false;
}

void Gate::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag(kPlayerTag) || !isGateActive) return;
    // The names are built into strings only when tracing is on.
    if (Trace::Enabled()) {
        // The row is the placement the gate stands in ("Gates3"), where it has one.
        const Transform* parent = GetTransform().Parent();
        Trace::Write("gate_hit",
                     {{"gate", std::string(GetGameObject().Name())},
                      {"row", parent ? std::string(parent->GetGameObject().Name()) : std::string()},
                      {"action", ActionName(_gateParameters._gateAction)},
                      {"value", gateValue}});
    }
    // One sound per gate passed: the adding gate pays its units over the steps after this.
    const evolutionUnitAction action = _gateParameters._gateAction;
    const bool takes =
        action == evolutionUnitAction::REMOVE || action == evolutionUnitAction::DIVIDE;
    Sound::PlayAt(takes ? "gate_bad" : "gate_good", GetTransform().Position());
    EvolutionUnitManager* units = EvolutionUnitManager::Instance();
    if (action == evolutionUnitAction::REMOVE) {
        // The manager takes a signed change, so the stored positive value is negated.
        units->UpdateEvolutionUnit(-gateValue, negativeColor);
    } else if (action != evolutionUnitAction::ADD) {
        // Once on entry, as one change: one flash, one tint, one pulse, the tag at once.
        if (const IntScriptableData* data = units->playerEvolutionUnitData) {
            const int now = data->Value();
            // The manager takes a change and not a new total, so the result is turned into a
            // difference: 30 units x3 gives 90 - 30 = +60, and 7 units ÷2 gives 3 - 7 = -4. The
            // subtraction is done in 64 bits because the lowest int divided goes to 0, a change
            // one larger than an int can hold.
            const int64_t change = static_cast<int64_t>(UnitsAfter(action, now, gateValue)) -
                                   static_cast<int64_t>(now);
            units->UpdateEvolutionUnit(
                static_cast<int>(std::clamp<int64_t>(change, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max())),
                action == evolutionUnitAction::MULTIPLY ? multiplyColor : divideColor);
        } else {
            units->UpdateEvolutionUnit(0, offColor);  // reports the missing asset itself
        }
    }
    // Listeners run after an entry payment has been made, so they see the new units. The off
    // colour is painted after them and wins even if a listener calls UpdateVisual.
    onTriggered.Invoke();
    if (SpriteRenderer* square = squareSpriteRenderer.Get()) square->color = offColor;
}

void Gate::OnTriggerStay(Collider& other) {
    if (_gateParameters._gateAction != evolutionUnitAction::ADD) return;
    if (!other.GetGameObject().CompareTag(kPlayerTag) || !isGateActive || paidThisStep_) return;
    // Set before the payment check, so a second player collider in the same step neither pays nor
    // adds to the fraction.
    paidThisStep_ = true;
    // Payment comes before the step's share is added, so a unit is paid on the step after it is
    // complete. With a value of 20 and steps of 0.02 s each step adds 0.4: the share reads 0.4,
    // 0.8, 1.2, then the fourth step pays 1 and leaves 0.2 + 0.4 = 0.6.
    if (_curValue >= 1.0f) {
        EvolutionUnitManager::Instance()->UpdateEvolutionUnit(1, positiveColor);
        _curValue -= 1.0f;
    }
    _curValue += Time::FixedDeltaTime() * static_cast<float>(gateValue);
}

void Gate::OnTriggerExit(Collider& /*other*/) {
    // The unpaid fraction is kept, so a player who comes back to the same gate carries on from it.
    onEnded.Invoke();
}

}  // namespace em
