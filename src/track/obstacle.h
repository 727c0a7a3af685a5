#pragma once
// Obstacles and collectibles on the track. An obstacle costs the player units once, blows up
// and is removed; a collectible flashes the screen and fires its callbacks on every entry.
// Both react only to colliders on objects tagged "Player".
//
//   {"type": "Obstacle", "unitMalus": 2, "negativeColor": "#E64646"}
//   {"type": "ObstacleArea", "obstacleTransform": {"ref": "Rock"}, "isRandomSide": true}
//   {"type": "DataCollectible", "myType": "DATA", "hitColor": "#4AD0FF", "onTriggered": [...]}

#include "platform/content/callback_list.h"
#include "platform/core/color.h"
#include "platform/core/component.h"
#include "track/gate.h"

namespace em {

template <class T>
class TypeBuilder;

class Obstacle : public Component {
  public:
    static void Reflect(TypeBuilder<Obstacle>& t);
    /// Invoked when the player hits the obstacle.
    CallbackList<> onHit;
    /// Kept for designers; the obstacle never invokes it.
    CallbackList<int> onTriggeredUnitValue;
    /// Units lost on a hit.
    int unitMalus = 2;
    Color negativeColor{0.9f, 0.27f, 0.27f, 1};
    /// Counts once: a second contact (another collider, the same step) does nothing.
    bool isObstacleActive = true;

    /// Off, onHit, the units taken, the explosion, the object re-selected, then the obstacle
    /// is destroyed at the end of the frame.
    void OnTriggerEnter(Collider& other) override;
};

class ObstacleArea : public Component {
  public:
    /// Local x of an obstacle on the left (−) or right (+) of its placement.
    static constexpr float kSideX = 2.25f;
    static void Reflect(TypeBuilder<ObstacleArea>& t);
    Ref<Transform> obstacleTransform;
    Gate::gateSide myObstacleSide = Gate::gateSide::LEFT;
    bool isRandomSide = false;

    void OnWake() override;
    /// Puts the obstacle on its side (local y and z kept).
    void UpdateVisual();
};

class DataCollectible : public Component {
  public:
    enum class CollectibleType { DATA = 0, VIRUS = 1 };
    static void Reflect(TypeBuilder<DataCollectible>& t);
    /// Both kinds act alike; their callbacks make the difference.
    CollectibleType myType = CollectibleType::DATA;
    Color hitColor{0.3f, 0.8f, 1, 1};
    CallbackList<> onTriggered;

    /// A 0.4 s flash in hitColor, then onTriggered; again on every entry.
    void OnTriggerEnter(Collider& other) override;
};

}  // namespace em
