#pragma once
// Value gates: a removing gate takes its whole value the moment the player enters; an adding
// gate pours units in while the player stays, at its value per second, one unit per physics
// step at most; a multiplying gate multiplies the units once on entry and a dividing gate
// divides them (rounded down, never below 0). The top label shows "+N$" / "-N$" / "xN" / "÷N";
// the square takes the action's colour, and the off colour once passed. A multiplying or
// dividing gate whose factor is below 2 does nothing worth a gate and is refused at load.
//
//   {"type": "Gate", "_gateParameters": {"_gateAction": "ADD", "_evolutionUnitValue": 20},
//    "squareSpriteRenderer": {"ref": "Square"}, "topText": {"ref": "Top"},
//    "positiveColor": "#3CD25A", "negativeColor": "#E64646", "offColor": "#9AA0A6"}

#include <glm/glm.hpp>

#include "platform/content/callback_list.h"
#include "platform/content/codec.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "platform/render/renderers.h"
#include "player/evolution_unit_manager.h"

namespace em {

template <class T>
class TypeBuilder;

class Gate : public Component {
  public:
    using evolutionUnitAction = EvolutionUnitManager::evolutionUnitAction;
    using evolutionUnitType = EvolutionUnitManager::evolutionUnitType;

    /// Which side of the track a placed gate (or obstacle) stands on.
    enum class gateSide { LEFT = 0, RIGHT = 1 };

    /// What a gate does and how big; copied whole between the placement components and gates.
    struct GateParameters {
        static void Reflect(TypeBuilder<GateParameters>& t);
        /// The kind of unit; only UNIT1 exists and nothing reads it.
        evolutionUnitType _gateUnitType = evolutionUnitType::UNIT1;
        evolutionUnitAction _gateAction = evolutionUnitAction::ADD;
        /// The fixed value.
        int _evolutionUnitValue = 0;
        /// Draw the value from _evolutionUnitRangeValue instead.
        bool useRange = false;
        /// x the lowest value, y the exclusive upper end (both truncated toward zero).
        glm::vec2 _evolutionUnitRangeValue{0.0f, 0.0f};

        /// The fixed value, or a uniform integer in [trunc(x), trunc(y)) drawn afresh per call
        /// (trunc(x) when the range is empty).
        int CalculAndGetGateValue() const;
        /// The lowest value the parameters can draw (the range's lower end when one is used).
        int LowestValue() const;
    };

    /// The units after a multiplying (units x value) or dividing (units / value, rounded down,
    /// never below 0) gate, held at the ends of the int range; `units` unchanged for the other
    /// actions.
    static int UnitsAfter(evolutionUnitAction action, int units, int value);

    static void Reflect(TypeBuilder<Gate>& t);

    /// Invoked when the player enters an active gate.
    CallbackList<> onTriggered;
    /// Invoked when any collider leaves the volume.
    CallbackList<> onEnded;
    GateParameters _gateParameters;
    /// Square colours of adding, removing and passed gates; also the flash colours.
    Color positiveColor{0.25f, 0.82f, 0.35f, 1};
    Color negativeColor{0.9f, 0.27f, 0.27f, 1};
    Color offColor{0.6f, 0.63f, 0.65f, 1};
    /// Square and flash colours of multiplying and dividing gates.
    Color multiplyColor{0.98f, 0.78f, 0.2f, 1};
    Color divideColor{0.62f, 0.3f, 0.85f, 1};
    Ref<SpriteRenderer> squareSpriteRenderer;
    Ref<TextLabel> topText;
    /// A second label the gate never writes.
    Ref<TextLabel> bottomText;
    /// Entries count only while true.
    bool isGateActive = true;

    /// Draws the value and refreshes the square and the top label.
    void UpdateVisual();
    /// Ignores entries for 0.5 s of game time. A gate disabled meanwhile is active again when
    /// it is next enabled.
    void TemporaryDisable();

    void OnFirstFrame() override;
    void OnEnable() override;
    void OnPhysicsStep() override;
    void OnTriggerEnter(Collider& other) override;
    void OnTriggerStay(Collider& other) override;
    void OnTriggerExit(Collider& other) override;

    /// The value drawn by the last UpdateVisual.
    int GateValue() const { return gateValue; }
    /// This gate's share of units not yet paid; starts empty for every gate, so a fraction
    /// left by one gate never pays at the next.
    float CurValue() const { return _curValue; }

  private:
    Sequence ReEnable();
    int gateValue = 0;
    float _curValue = 0.0f;
    bool paidThisStep_ = false;     // an adding gate pays once per step, however many colliders
    bool reenablePending_ = false;  // TemporaryDisable's wait has not run out yet
};

/// Reads the parameters as any reflected struct, then refuses a multiplying or dividing gate
/// whose factor (or the lower end of its range) is below 2, naming the action and the value.
template <>
struct Codec<Gate::GateParameters> : StructCodec<Gate::GateParameters> {
    static void Read(const Json& json, Gate::GateParameters& out, ReadContext& ctx);
};

}  // namespace em
