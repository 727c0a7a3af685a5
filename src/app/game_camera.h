#pragma once
// The game's camera rig over a VirtualCamera: behind and above the runner while it runs, closer
// while it mines a block group and at the end shaft. Changes of framing glide over
// `blendSeconds`; a new level snaps the camera to its place, so it never sweeps across the map
// from where the last level ended.
//
//   {"type": "GameCamera", "virtualCamera": {"ref": "."}, "runOffset": [0, 6.5, -8],
//    "miningOffset": [1.5, 3.5, -5], "shaftOffset": [0, 5, -6], "menuOffset": [0, 4, -10],
//    "blendSeconds": 0.5}

#include <glm/vec3.hpp>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class VirtualCamera;

class GameCamera : public Component {
  public:
    static void Reflect(TypeBuilder<GameCamera>& t);

    Ref<VirtualCamera> virtualCamera;
    /// Follow offsets (in the target's heading frame: +z ahead, +y up) of the three framings.
    glm::vec3 runOffset{0.0f, 6.5f, -8.0f};
    glm::vec3 miningOffset{1.5f, 3.5f, -5.0f};
    glm::vec3 shaftOffset{0.0f, 5.0f, -6.0f};
    /// The menu's framing: lower and further back than the run's, so the whole runner stands
    /// above the upgrades panel; the run glides from it to runOffset.
    glm::vec3 menuOffset{0.0f, 6.5f, -8.0f};
    /// Seconds of game time to glide most of the way to a new framing.
    float blendSeconds = 0.5f;

    void OnFirstFrame() override;
    void OnFrame() override;

    void FrameRun();
    void FrameMining();
    void FrameShaft();
    /// Puts the camera at its run framing at once (a level was loaded).
    void SnapToRun();
    /// Puts the camera at its menu framing at once (a level was loaded behind the menu).
    void SnapToMenu();

    const glm::vec3& Wanted() const { return wanted_; }

  private:
    void SnapTo(const glm::vec3& offset);
    glm::vec3 wanted_{0.0f, 6.5f, -8.0f};
};

void RegisterGameCameraTypes();

}  // namespace em
