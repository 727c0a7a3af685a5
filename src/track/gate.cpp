#include "track/gate.h"

#include <fmt/format.h>

#include "economy/unit_conversion.h"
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
    return "?";
}
}  // namespace

void Gate::GateParameters::Reflect(TypeBuilder<GateParameters>& t) {
    t.Field("_gateUnitType", &GateParameters::_gateUnitType)
        .Field("_gateAction", &GateParameters::_gateAction)
        .Field("_evolutionUnitValue", &GateParameters::_evolutionUnitValue, {0, 1'000'000})
        .Field("useRange", &GateParameters::useRange)
        .Field("_evolutionUnitRangeValue", &GateParameters::_evolutionUnitRangeValue);
}

int Gate::GateParameters::CalculAndGetGateValue() const {
    if (!useRange) return _evolutionUnitValue;
    return Random::Range(static_cast<int>(_evolutionUnitRangeValue.x),
                         static_cast<int>(_evolutionUnitRangeValue.y));
}

void Gate::Reflect(TypeBuilder<Gate>& t) {
    t.Field("onTriggered", &Gate::onTriggered)
        .Field("onEnded", &Gate::onEnded)
        .Field("_gateParameters", &Gate::_gateParameters)
        .Field("positiveColor", &Gate::positiveColor)
        .Field("negativeColor", &Gate::negativeColor)
        .Field("offColor", &Gate::offColor)
        .Field("squareSpriteRenderer", &Gate::squareSpriteRenderer)
        .Field("topText", &Gate::topText)
        .Field("bottomText", &Gate::bottomText)
        .Field("isGateActive", &Gate::isGateActive)
        .Operation("UpdateVisual", &Gate::UpdateVisual)
        .Operation("TemporaryDisable", &Gate::TemporaryDisable);
}

void Gate::OnFirstFrame() {
    UpdateVisual();
}

void Gate::UpdateVisual() {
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
        default:
            return;  // multiplying and dividing gates show nothing
    }
    if (SpriteRenderer* square = squareSpriteRenderer.Get()) square->color = *colour;
    if (TextLabel* top = topText.Get())
        top->SetText(sign + UnitConversion::ConvertNumber(static_cast<float>(gateValue)) + "$");
}

void Gate::TemporaryDisable() {
    isGateActive = false;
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
        reenablePending_ = false;
        isGateActive = true;
    }
}

void Gate::OnPhysicsStep() {
    paidThisStep_ = false;
}

void Gate::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag(kPlayerTag) || !isGateActive) return;
    if (Trace::Enabled())
        Trace::Write("gate_hit", {{"gate", std::string(GetGameObject().Name())},
                                  {"action", ActionName(_gateParameters._gateAction)},
                                  {"value", gateValue}});
    // One sound per gate passed: the adding gate pays its units over the steps after this.
    const evolutionUnitAction action = _gateParameters._gateAction;
    const bool takes =
        action == evolutionUnitAction::REMOVE || action == evolutionUnitAction::DIVIDE;
    Sound::PlayAt(takes ? "gate_bad" : "gate_good", GetTransform().Position());
    if (_gateParameters._gateAction == evolutionUnitAction::REMOVE)
        EvolutionUnitManager::Instance()->UpdateEvolutionUnit(-gateValue, negativeColor);
    onTriggered.Invoke();
    if (SpriteRenderer* square = squareSpriteRenderer.Get()) square->color = offColor;
}

void Gate::OnTriggerStay(Collider& other) {
    if (_gateParameters._gateAction != evolutionUnitAction::ADD) return;
    if (!other.GetGameObject().CompareTag(kPlayerTag) || !isGateActive || paidThisStep_) return;
    paidThisStep_ = true;
    if (_curValue >= 1.0f) {
        EvolutionUnitManager::Instance()->UpdateEvolutionUnit(1, positiveColor);
        _curValue -= 1.0f;
    }
    _curValue += Time::FixedDeltaTime() * static_cast<float>(gateValue);
}

void Gate::OnTriggerExit(Collider& /*other*/) {
    onEnded.Invoke();
}

}  // namespace em
