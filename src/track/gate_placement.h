#pragma once
// The three ways a level places value gates. Each pushes its parameters into its gate(s) when
// it wakes; the gates' own first frame then draws the final values.
//
//   GateArea:   a left/right pair       {"type": "GateArea", "leftGate": {"ref": "Left"}, ...}
//   GateStatic: one gate on a side, x = ±2.5 (or a random side)
//   GateBounce: one gate sliding between x = -2.25 and +2.25 at 2 units per second

#include "track/gate.h"

namespace em {

template <class T>
class TypeBuilder;

class GateArea : public Component {
  public:
    static void Reflect(TypeBuilder<GateArea>& t);
    Ref<Gate> leftGate, rightGate;
    Gate::GateParameters leftGateParameters, rightGateParameters;

    void OnWake() override { UpdateVisual(); }
    /// Copies each side's parameters into its gate and refreshes both.
    void UpdateVisual();
};

class GateStatic : public Component {
  public:
    /// Local x of a gate on the left (−) or right (+) of its placement.
    static constexpr float kSideX = 2.5f;

    static void Reflect(TypeBuilder<GateStatic>& t);
    Gate::gateSide myGateSide = Gate::gateSide::LEFT;
    /// Draw the side (0 or 1) when waking.
    bool isRandomSide = false;
    Ref<Gate> gate;
    Gate::GateParameters gateParameters;

    void OnWake() override;
    /// Copies the parameters, puts the gate on its side (local y and z kept), refreshes it.
    void UpdateVisual();
};

class GateBounce : public Component {
  public:
    /// The slide: x = PingPong(2 t + offset, 4.5) − 2.25, at a fixed 0.98 in front, t the game
    /// time since the gate woke (its level loaded): where a gate stands when the runner comes
    /// is the level's own, not how long earlier levels and screens took.
    static constexpr float kSpeed = 2.0f, kSpan = 4.5f, kDepth = 0.98f;

    static void Reflect(TypeBuilder<GateBounce>& t);
    Ref<Gate> gate;
    Gate::GateParameters gateParameters;
    /// Phase of the slide, drawn in 0..2 when waking.
    float offset = 0.0f;

    void OnWake() override;
    void OnFrame() override;
    /// Copies the parameters into the gate and refreshes it.
    void UpdateVisual();
    /// PingPong(t, length): 0 up to length and back, repeating.
    static float PingPong(float t, float length);

  private:
    double woke_ = 0.0;  // game time when the gate woke
};

}  // namespace em
