/*
 * Handles what the player runs into on the track and where an obstacle stands. Trigger callbacks
 * drop every collider whose object is not tagged "Player", then run their effects in a fixed order
 * through shared managers for units, effects and the screen flash. An obstacle guards itself with
 * a flag and ends by destroying its object, while a collectible keeps no state. The side placement
 * runs on wake and can be run again as an operation.
 */
#include "track/obstacle.h"

#include "feedback/hit_fx_canvas.h"
#include "feedback/vfx_controller.h"
#include "platform/audio/sound.h"
#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/core/trace.h"
#include "platform/physics/collider.h"
#include "player/player.h"

namespace em {

void Obstacle::Reflect(TypeBuilder<Obstacle>& t) {
    // The range starts at 0 because the malus is negated on a hit: a negative value would hand out
    // units.
    t.Field("onHit", &Obstacle::onHit)
        .Field("onTriggeredUnitValue", &Obstacle::onTriggeredUnitValue)
        .Field("unitMalus", &Obstacle::unitMalus, {0, 1'000'000})
        .Field("negativeColor", &Obstacle::negativeColor)
        .Field("isObstacleActive", &Obstacle::isObstacleActive);
}

void Obstacle::OnTriggerEnter(Collider& other) {
    // An obstacle authored with the flag off stays in place and ignores the player.
    if (!other.GetGameObject().CompareTag("Player") || !isObstacleActive) return;
    // Cleared before any effect runs, so a callback that leads back here finds the obstacle
    // already spent.
    isObstacleActive = false;
    if (Trace::Enabled())
        Trace::Write("obstacle_hit",
                     {{"obstacle", std::string(GetGameObject().Name())}, {"units", -unitMalus}});
    onHit.Invoke();
    Sound::PlayAt("explosion", GetTransform().Position());
    // A malus of 2 is passed as -2.
    EvolutionUnitManager::Instance()->UpdateEvolutionUnit(-unitMalus, negativeColor);
    if (VFXController* vfx = VFXController::Instance())
        vfx->SpawnFX(VFXController::FXs::Explosion, GetTransform().Position(), nullptr, 0.0f);
    // Comes after the unit change, so the loss is applied before the object is selected.
    if (Player* player = Player::Instance()) player->SetObject(false);
    Destroy(&GetGameObject());
}

void ObstacleArea::Reflect(TypeBuilder<ObstacleArea>& t) {
    t.Field("obstacleTransform", &ObstacleArea::obstacleTransform)
        .Field("myObstacleSide", &ObstacleArea::myObstacleSide)
        .Field("isRandomSide", &ObstacleArea::isRandomSide)
        .Operation("UpdateVisual", &ObstacleArea::UpdateVisual);
}

void ObstacleArea::OnWake() {
    // The draw replaces the authored side and must precede UpdateVisual, which reads it.
    if (isRandomSide) myObstacleSide = static_cast<Gate::gateSide>(Random::Range(0, 2));
    UpdateVisual();
}

void ObstacleArea::UpdateVisual() {
    Transform* t = obstacleTransform.Get();
    if (!t) {
        Log::Error("ObstacleArea.obstacleTransform is not set; nothing to place", this);
        return;
    }
    glm::vec3 p = t->LocalPosition();
    // x is assigned, not offset, so repeated calls agree: on the right, (0, 1, 5) becomes (2.25,
    // 1, 5).
    if (myObstacleSide == Gate::gateSide::RIGHT) {
        p.x = kSideX;
    } else if (myObstacleSide == Gate::gateSide::LEFT) {
        p.x = -kSideX;
    }
    t->SetLocalPosition(p);
}

void DataCollectible::Reflect(TypeBuilder<DataCollectible>& t) {
    t.Field("myType", &DataCollectible::myType)
        .Field("hitColor", &DataCollectible::hitColor)
        .Field("onTriggered", &DataCollectible::onTriggered);
}

void DataCollectible::OnTriggerEnter(Collider& other) {
    if (!other.GetGameObject().CompareTag("Player")) return;
    if (Trace::Enabled())
        Trace::Write("collectible", {{"collectible", std::string(GetGameObject().Name())}});
    // The flash is requested before the callbacks, so one that removes this object cannot prevent
    // it.
    HitFXCanvas::Instance()->TemporaryHit(hitColor, 0.4f);
    onTriggered.Invoke();
}

}  // namespace em
