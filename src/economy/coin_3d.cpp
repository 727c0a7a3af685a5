/*
 * Carries one coin from its spawn to the money counter and pays there. Two entry points set up a
 * flight, one driven by the physics body and one moved by hand, and both start the same coroutine:
 * a timed tumble, then an eased flight to the label's icon. Every flight ends in Land, reached
 * from the coroutine or from OnDisable, and inFlight_ makes sure a flight pays once. Land also
 * hands the coin back to its pool, so the same object is spawned again and each spawn must reset
 * what the last flight left behind.
 */
#include "economy/coin_3d.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <glm/gtx/quaternion.hpp>
#include <numbers>

#include "economy/coins_pool.h"
#include "economy/item_ui_setter.h"
#include "feedback/hit_fx_canvas.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/time.h"
#include "platform/core/trace.h"

namespace em {

void Coin3D::Reflect(TypeBuilder<Coin3D>& t) {
    t.Field("moneyData", &Coin3D::moneyData)
        .Field("moneyAmount", &Coin3D::moneyAmount, {0, 1'000'000})
        .Field("flightDepth", &Coin3D::flightDepth, {0, 1000});
}

// The references are taken before the coin hides itself. inFlight_ is still false here, so hiding
// it pays nothing.
void Coin3D::OnWake() {
    mainCam = Camera::Main();
    rb = GetGameObject().GetComponent<Rigidbody>();
    collider_ = GetGameObject().GetComponent<Collider>();
    GetGameObject().SetActive(false);
}

void Coin3D::SetPool(CoinsPool* pool) {
    pool_ = pool;
}

void Coin3D::OnDisable() {
    // Hidden or torn down mid-flight: the money was promised to the counter, so it lands now.
    if (inFlight_) Land();
}

void Coin3D::SpawnScripted(const glm::vec3& spawnPos, const glm::quat& spawnRot,
                           const glm::vec3& velocity, float tumble) {
    Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetParent(nullptr, true);
    // Off before the object shows: no body is made for this flight.
    if (Rigidbody* body = rb.Get()) body->SetEnabled(false);
    if (Component* c = collider_.Get()) c->SetEnabled(false);
    GetGameObject().SetActive(true);
    t.SetPosition(spawnPos);
    t.SetRotation(spawnRot);
    if (!mainCam) mainCam = Camera::Main();
    // With no amount, Land leaves the displayed money alone but still chimes and returns the coin
    // to the pool.
    moneyAmount = 0;
    paysInto_ = moneyData;
    inFlight_ = true;
    scripted_ = true;
    velocity_ = velocity;
    tumble_ = tumble;
    StartSequence(GoToUI());
}

void Coin3D::SpawnedWithForce(const glm::vec3& spawnPos, const glm::quat& spawnRot, int amount,
                              const glm::vec3& force, float strength, Transform* parent) {
    // Only a hand-moved flight switches the body and collider off, so they are switched back on
    // just when the previous flight was one.
    if (scripted_) {
        scripted_ = false;
        if (Rigidbody* body = rb.Get()) body->SetEnabled(true);
        if (Component* c = collider_.Get()) c->SetEnabled(true);
    }
    Transform& t = GetTransform();
    t.SetLocalScale(glm::vec3(1.0f));
    t.SetParent(parent, true);
    GetGameObject().SetActive(true);
    t.SetPosition(spawnPos);
    t.SetRotation(spawnRot);
    if (!mainCam) mainCam = Camera::Main();
    Rigidbody* body = rb.Get();
    if (body) {
        // The previous flight left the body kinematic with collisions off when it took over for
        // the final approach; the impulse below needs a dynamic body.
        body->SetKinematic(false);
        body->SetDetectCollisions(true);
    }
    moneyAmount = amount;
    paysInto_ = moneyData;
    inFlight_ = true;
    if (body) {
        const glm::vec3 kick = force * strength;
        body->AddForce(kick, ForceMode::Impulse);
        body->AddTorque(kick, ForceMode::Impulse);
    }
    StartSequence(GoToUI());
}

// On failure `out` is left untouched. GoToUI relies on that: its target keeps the last good point,
// or the start point if there never was one.
bool Coin3D::FlightTarget(glm::vec3& out) const {
    const Camera* cam = mainCam.Get();
    const ItemUISetter* label = moneyData ? moneyData->GetItemUISetter() : nullptr;
    const RectTransform* icon = label ? label->iconRect.Get() : nullptr;
    if (!cam || !icon) return false;
    const glm::vec2 screen = icon->ScreenRect().Center();
    out = cam->ScreenToWorldPoint({screen.x, screen.y, flightDepth});
    return true;
}

Sequence Coin3D::GoToUI() {
    // Free tumble under physics.
    const float freeFor = tumble_ >= 0.0f ? tumble_ : Random::Range(1.0f, 2.0f);
    // The time is added before the wait, so the tumble ends on the first frame that reaches
    // freeFor: 0.35 s at 0.1 s a frame takes four frames. A tumble of 0 skips the loop.
    for (float t = 0.0f; t < freeFor;) {
        const float dt = Time::DeltaTime();
        t += dt;
        if (scripted_) {
            // Thrown by hand: gravity on the velocity, the velocity on the position, a spin.
            Transform& tr = GetTransform();
            // The velocity changes before the position, so the new speed already counts in this
            // frame's move.
            velocity_.y -= 9.81f * dt;
            tr.SetPosition(tr.Position() + velocity_ * dt);
            tr.SetRotation(glm::angleAxis(12.0f * dt, glm::vec3(1, 0, 0)) * tr.Rotation());
        }
        co_await NextFrame();
    }
    // Take over from physics and ease into the counter's icon, recomputed every frame since
    // the camera keeps moving.
    if (Rigidbody* body = rb.Get(); body && !scripted_) {
        // A kinematic body no longer answers to forces, so physics does not fight the positions
        // written below, and without collisions the coin passes through whatever is in its way.
        body->SetKinematic(true);
        body->SetDetectCollisions(false);
    }
    Transform& tr = GetTransform();
    // The start pose is captured once; each frame blends from it rather than from the current
    // pose, so the easing does not compound.
    const glm::vec3 p0 = tr.Position();
    const glm::vec3 up0 = tr.Up();
    const glm::vec3 s0 = tr.LocalScale();
    glm::vec3 target = p0;
    if (!FlightTarget(target) && !warnedNoTarget_) {
        warnedNoTarget_ = true;
        Log::Warning("Coin3D: no main camera or money label icon to fly to; landing in place",
                     this);
    }
    for (float t = 0.0f; t < 1.0f;) {
        // At 2.5 per second the approach lasts about 0.4 s. Halfway, at t = 0.5, k is 1 -
        // cos(45°), about 0.29; the last step may overshoot 1, which the clamps absorb.
        t += 2.5f * Time::DeltaTime();
        // Ease-in sine.
        const float k =
            std::clamp(1.0f - std::cos(t * std::numbers::pi_v<float> / 2.0f), 0.0f, 1.0f);
        FlightTarget(target);
        tr.SetPosition(p0 + (target - p0) * k);
        if (const Camera* cam = mainCam.Get()) {
            // Turns the coin's up axis toward the camera's view direction. When the two start out
            // opposite, the blend passes through zero at k = 0.5, which cannot be normalized, so
            // that frame keeps its rotation.
            const glm::vec3 up = up0 + (cam->GetTransform().Forward() - up0) * k;
            if (glm::dot(up, up) > 1e-8f)
                tr.SetRotation(glm::rotation(tr.Up(), glm::normalize(up)) * tr.Rotation());
        }
        // The fourth power holds the shrinking back to the end: at t = 0.5 only 6 % of the way to
        // 0.2 is done.
        const float grow = std::clamp(t * t * t * t, 0.0f, 1.0f);
        tr.SetLocalScale(s0 + (glm::vec3(0.2f) - s0) * grow);
        co_await NextFrame();
    }
    // Landing comes before hiding: it clears inFlight_, so the OnDisable that hiding causes does
    // not pay a second time.
    Land();
    GetGameObject().SetActive(false);
}

void Coin3D::Land() {
    inFlight_ = false;
    // A tumble time holds for one flight; back below 0, the next flight draws its own unless it is
    // given one.
    tumble_ = -1.0f;
    // A coin of money already shown (an earnings burst) carries nothing to add.
    if (MoneyData* money = paysInto_.Get(); money && moneyAmount != 0)
        money->SetVisualValue(money->VisualValue() + static_cast<float>(moneyAmount));
    if (Trace::Enabled()) Trace::Write("coin_landed", {{"amount", moneyAmount}});
    // A coin torn down with its scene lands without a pulse: nothing new is made then.
    if (!GetGameObject().IsDestroying()) {
        HapticHandler::Instance()->Light();
        Sound::Play("coin");
    }
    if (CoinsPool* pool = pool_.Get()) pool->EnqueueCoin(this);
}

}  // namespace em
