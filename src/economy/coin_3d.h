#pragma once
// One physical coin of the coin pool: thrown out with an impulse, it tumbles for a second or
// two, then flies to the money counter's icon, shrinking, and adds its share to the displayed
// money when it lands. Idle coins are hidden and wait in the pool's queue.
//
//   template: {"name": "Coin", "components": [{"type": "Coin3D", "moneyData": {"asset": "Money"}},
//              {"type": "Rigidbody"}, {"type": "BoxCollider", "size": [0.3, 0.06, 0.3]}, ...]}

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "economy/item_data.h"
#include "platform/core/component.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace em {

template <class T>
class TypeBuilder;
class CoinsPool;

class Coin3D : public Component {
  public:
    static void Reflect(TypeBuilder<Coin3D>& t);

    /// The money whose displayed figure this coin raises and whose principal label's icon it
    /// flies to; editor-set on the template.
    MoneyData* moneyData = nullptr;
    /// The money this coin carries in its current flight.
    int moneyAmount = 0;
    /// Units in front of the camera at which the flight ends, under the icon: far enough past
    /// the near plane that a coin never fills the lens.
    float flightDepth = 3.0f;

    /// Takes the camera and body and hides the coin.
    void OnWake() override;
    /// A coin stopped in flight (hidden, or its scene torn down) still pays its share and goes
    /// back to its pool.
    void OnDisable() override;

    /// Shows the coin at `spawnPos` / `spawnRot` under `parent` (world placement kept), makes
    /// it a colliding dynamic body, stores the amount, kicks it with force × strength as an
    /// impulse and as a torque, and starts the flight.
    void SpawnedWithForce(const glm::vec3& spawnPos, const glm::quat& spawnRot, int amount,
                          const glm::vec3& force, float strength, Transform* parent);

    /// A flight without physics (the coins of an earnings burst): the body and collider are
    /// switched off before the coin shows, so it never enters the physics world; it rises
    /// with `velocity` under gravity, spinning, for `tumble` seconds, then flies as usual and
    /// carries no money. A later SpawnedWithForce switches them on again.
    void SpawnScripted(const glm::vec3& spawnPos, const glm::quat& spawnRot,
                       const glm::vec3& velocity, float tumble);

    /// Seconds the next flight tumbles under physics before it flies; below 0 (the default,
    /// and again after every landing) it draws 1 to 2 s from the shared random sequence.
    void SetTumble(float seconds) { tumble_ = seconds; }

    /// True from the spawn until the coin has paid.
    bool InFlight() const { return inFlight_; }
    /// The main camera, taken when the coin wakes (and again when it is gone at a spawn).
    Camera* MainCam() const { return mainCam.Get(); }
    /// The coin's body, taken when the coin wakes.
    Rigidbody* Body() const { return rb.Get(); }
    /// The pool the coin goes back to; set by the pool that made it.
    void SetPool(CoinsPool* pool);

    /// The world point the flight ends at: `flightDepth` in front of the camera under the
    /// principal money label's icon. False when there is no camera or label to aim at.
    bool FlightTarget(glm::vec3& out) const;

  private:
    Sequence GoToUI();
    void Land();
    Ref<Camera> mainCam;
    Ref<Rigidbody> rb;
    Ref<CoinsPool> pool_;
    Ref<MoneyData> paysInto_;  // checked: a coin torn down after the content still lands safely
    float tumble_ = -1.0f;
    bool scripted_ = false;
    glm::vec3 velocity_{0.0f};
    Ref<Component> collider_;
    bool inFlight_ = false;
    bool warnedNoTarget_ = false;
};

}  // namespace em
