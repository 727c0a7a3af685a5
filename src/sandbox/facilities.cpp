/*
 * Reads pointer drags to steer a path follower, and reports what happens on the track to the log,
 * the trace and a HUD. Gates do not know the HUD: at its first frame it finds the gates in its
 * scene and subscribes to each one's onEntered, so an entry flashes the gate, plays its sparks and
 * then reaches GatePassed. The registration at the end binds the fields and operations that
 * content can set or call by name.
 */
#include "sandbox/facilities.h"

#include <fmt/format.h>
#include <algorithm>

#include "platform/content/content.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/trace.h"
#include "platform/input/input.h"
#include "platform/particles/particle_system.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/renderers.h"
#include "platform/spline/path_follower.h"
#include "platform/tween/color_tweens.h"
#include "platform/tween/transform_tweens.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/text.h"

namespace em::sandbox {

void SandboxRunner::OnFrame() {
    PathFollower* f = follower.Get();
    if (!f) return;
    const float x = Input::PointerPosition().x;
    // The press sets the reference point, so a new drag starts from a zero difference instead of
    // jumping by the distance from where the last one ended.
    if (Input::GetPointerDown()) lastX_ = x;
    if (Input::GetPointer()) {
        // With the defaults, 50 pixels add 0.5; from 1.8 that would be 2.3 and is held at 2.0.
        // Since lastX_ follows the pointer even at the limit, dragging back moves the runner at
        // once.
        f->lateralOffset = std::clamp(f->lateralOffset + (x - lastX_) * sensitivity, -limit, limit);
        lastX_ = x;
    }
    if (Input::GetPointerUp()) Trace::Write("steer", {{"offset", f->lateralOffset}});
}

void SandboxGate::OnTriggerEnter(Collider& other) {
    Log::Info(fmt::format("sandbox: {} entered {}", other.Name(), Name()));
    Trace::Write("gate_enter", {{"gate", Name()}, {"by", other.Name()}});
    if (MeshRenderer* r = GetGameObject().GetComponent<MeshRenderer>()) {
        // Flash to the colour and back; a flash still running is replaced.
        Tweens::Kill(*r, true);
        // Two yoyo loops are one leg out and one back, each flashSeconds long: 0.25 gives a flash
        // of half a second.
        Tweens::MaterialColor(*r, "_BaseColor", flashColor, flashSeconds)
            .SetLoops(2, LoopType::Yoyo);
    }
    // A burst of sparks from the effect under the gate, if it has one.
    if (ParticleSystem* sparks = GetGameObject().GetComponentInChildren<ParticleSystem>())
        sparks->Play();
    onEntered.Invoke(std::string(Name()));
}

void SandboxGate::OnTriggerExit(Collider& other) {
    Log::Info(fmt::format("sandbox: {} left {}", other.Name(), Name()));
    Trace::Write("gate_exit", {{"gate", Name()}, {"by", other.Name()}});
}

// An impulse changes the velocity once, by impulse over mass, so it must not be repeated per
// frame.
void SandboxCoin::OnFirstFrame() {
    if (Rigidbody* rb = GetGameObject().GetComponent<Rigidbody>())
        rb->AddForce(impulse, ForceMode::Impulse);
}

// Bounces and later contacts are ignored, so the trace holds one landing per coin.
void SandboxCoin::OnCollisionEnter(const Collision& c) {
    if (landed_) return;
    landed_ = true;
    Trace::Write("coin_landed", {{"on", c.gameObject->Name()}, {"y", GetTransform().Position().y}});
}

// Gates are counted and subscribed to once, here; a gate made later is neither in the total nor
// heard.
void SandboxHud::OnFirstFrame() {
    std::vector<SandboxGate*> gates;
    GetGameObject().GetScene().FindObjectsOfType(gates);
    gates_ = static_cast<int>(gates.size());
    // The listeners hold a Ref instead of a bare pointer, so a gate that outlives the HUD finds it
    // empty and does nothing.
    Ref<SandboxHud> self = this;
    for (SandboxGate* g : gates)
        g->onEntered.AddListener([self](const std::string& name) {
            if (self) self->GatePassed(name);
        });
    if (Text* t = status.Get()) t->SetText(fmt::format("Gates 0/{}", gates_));
    if (CanvasGroup* h = hint.Get()) {
        Ref<CanvasGroup> ref = h;
        // With the defaults the hint stays for 2 s and is gone at 2.8 s. InQuad starts slowly:
        // halfway through the fade a quarter is done, so alpha is still 0.75.
        Tweens::Float(
            1.0f, 0.0f, fadeSeconds,
            [ref](float a) {
                if (ref) ref->alpha = a;
            },
            h)
            .SetDelay(hintSeconds)
            .SetEase(Ease::InQuad);
    }
}

// Adds one per call, whichever gate reports, and keeps the total from the first frame.
void SandboxHud::GatePassed(std::string gate) {
    ++passed_;
    if (Text* t = status.Get()) t->SetText(fmt::format("Gates {}/{}  {}", passed_, gates_, gate));
    Trace::Write("hud", {{"passed", passed_}});
}

void SandboxEvents::Note(std::string text) {
    Log::Info("sandbox: " + text);
    Trace::Write("note", {{"text", text}});
}

void RegisterFacilitiesTypes() {
    RegisterComponent<SandboxRunner>("SandboxRunner", [](TypeBuilder<SandboxRunner>& t) {
        t.Field("follower", &SandboxRunner::follower)
            .Field("sensitivity", &SandboxRunner::sensitivity)
            .Field("limit", &SandboxRunner::limit);
    });
    RegisterComponent<SandboxGate>("SandboxGate", [](TypeBuilder<SandboxGate>& t) {
        t.Field("flashColor", &SandboxGate::flashColor)
            .Field("flashSeconds", &SandboxGate::flashSeconds)
            .Field("onEntered", &SandboxGate::onEntered);
    });
    RegisterComponent<SandboxCoin>("SandboxCoin", [](TypeBuilder<SandboxCoin>& t) {
        t.Field("impulse", &SandboxCoin::impulse);
    });
    // GatePassed can also be wired in content; a gate wired that way would count twice, as
    // OnFirstFrame already listens to it.
    RegisterComponent<SandboxHud>("SandboxHud", [](TypeBuilder<SandboxHud>& t) {
        t.Field("status", &SandboxHud::status)
            .Field("hint", &SandboxHud::hint)
            .Field("hintSeconds", &SandboxHud::hintSeconds)
            .Field("fadeSeconds", &SandboxHud::fadeSeconds)
            .Operation("GatePassed", &SandboxHud::GatePassed);
    });
    RegisterComponent<SandboxEvents>("SandboxEvents", [](TypeBuilder<SandboxEvents>& t) {
        t.Operation("Note", &SandboxEvents::Note);
    });
}

}  // namespace em::sandbox
