/*
 * Hands the parameters held by a placement component to the gates it refers to and sets where a
 * single gate stands. Waking settles the random choices first and then pushes, because the push
 * makes the gate draw its value and repaint. A sliding gate is moved again on each frame from the
 * time since it woke, so its position follows from the clock and is not accumulated.
 */
#include "track/gate_placement.h"

#include <cmath>

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"

namespace em {

namespace {
// Shared by the three placements. The field name goes into the error so that the unset reference
// can be found in the content.
void Push(Gate* gate, const Gate::GateParameters& p, const Component& by, const char* field) {
    if (!gate) {
        Log::Error(std::string(field) + " is not set; no gate to place", &by);
        return;
    }
    // The parameters go in first, since UpdateVisual draws from them. Whatever the gate's own
    // content gave is overwritten.
    gate->_gateParameters = p;
    gate->UpdateVisual();
}
}  // namespace

void GateArea::Reflect(TypeBuilder<GateArea>& t) {
    t.Field("leftGate", &GateArea::leftGate)
        .Field("rightGate", &GateArea::rightGate)
        .Field("leftGateParameters", &GateArea::leftGateParameters)
        .Field("rightGateParameters", &GateArea::rightGateParameters)
        .Operation("UpdateVisual", &GateArea::UpdateVisual);
}

void GateArea::UpdateVisual() {
    Push(leftGate.Get(), leftGateParameters, *this, "GateArea.leftGate");
    Push(rightGate.Get(), rightGateParameters, *this, "GateArea.rightGate");
}

void GateStatic::Reflect(TypeBuilder<GateStatic>& t) {
    t.Field("myGateSide", &GateStatic::myGateSide)
        .Field("isRandomSide", &GateStatic::isRandomSide)
        .Field("gate", &GateStatic::gate)
        .Field("gateParameters", &GateStatic::gateParameters)
        .Operation("UpdateVisual", &GateStatic::UpdateVisual);
}

void GateStatic::OnWake() {
    // The upper end is exclusive, so this gives 0 or 1, the values of LEFT and RIGHT. It must come
    // before UpdateVisual, which reads the side to place the gate.
    if (isRandomSide) myGateSide = static_cast<Gate::gateSide>(Random::Range(0, 2));
    UpdateVisual();
}

void GateStatic::UpdateVisual() {
    Gate* g = gate.Get();
    // An unset gate skips the move but still reaches Push, which reports it.
    if (g) {
        Transform& t = g->GetTransform();
        glm::vec3 p = t.LocalPosition();
        p.x = myGateSide == Gate::gateSide::RIGHT ? kSideX : -kSideX;
        t.SetLocalPosition(p);
    }
    Push(g, gateParameters, *this, "GateStatic.gate");
}

void GateBounce::Reflect(TypeBuilder<GateBounce>& t) {
    t.Field("gate", &GateBounce::gate)
        .Field("gateParameters", &GateBounce::gateParameters)
        .Field("offset", &GateBounce::offset, {-100, 100})
        .Operation("UpdateVisual", &GateBounce::UpdateVisual);
}

void GateBounce::OnWake() {
    woke_ = Time::Now();
    // Replaces any offset read from content.
    offset = Random::Range(0.0f, 2.0f);
    UpdateVisual();
}

void GateBounce::UpdateVisual() {
    Push(gate.Get(), gateParameters, *this, "GateBounce.gate");
}

float GateBounce::PingPong(float t, float length) {
    if (length <= 0.0f) return 0.0f;
    // One cycle is twice the length, and fmod keeps the sign of t, so a negative remainder is
    // shifted up by a cycle. With length 4.5, t = 6 gives 4.5 - |6 - 4.5| = 3, and t = -1 wraps to
    // 8 and gives 1.
    const float m = std::fmod(t, 2.0f * length);
    const float r = m < 0.0f ? m + 2.0f * length : m;
    return length - std::abs(r - length);
}

void GateBounce::OnFrame() {
    if (Gate* g = gate.Get()) {
        // Subtracted as doubles before narrowing, so a long session does not make the slide
        // coarse.
        const float t = static_cast<float>(Time::Now() - woke_);
        // The whole local position is written, so y and z set in the editor do not survive. At t =
        // 1 with offset 1 the slide is at 3 - 2.25 = 0.75; a full cycle of 9 units takes 4.5 s.
        g->GetTransform().SetLocalPosition(
            {PingPong(kSpeed * t + offset, kSpan) - kSpan / 2.0f, 0.0f, kDepth});
    }
}

}  // namespace em
