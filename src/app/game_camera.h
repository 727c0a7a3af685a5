#pragma once
// The game's camera rig over a VirtualCamera: behind and above the runner while it runs, closer
// while it mines a block group, and over the end shaft looking down at the runner as it mines
// its way down. Changes of framing glide over `blendSeconds`, the point looked at with them;
// a new level snaps the camera to its place, so it never sweeps across the map from where the
// last level ended.
//
//   {"type": "GameCamera", "virtualCamera": {"ref": "."}, "lookTarget": {"ref":
//   "/Player/LookAhead"},
//    "runOffset": [0, 6.5, -8], "miningOffset": [1.5, 3.5, -5], "shaftOffset": [0, 6, -2.2],
//    "menuOffset": [0, 4, -10], "runLook": [0, 1, 6], "shaftLook": [0, 0.6, 0.6],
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
    /// The point the virtual camera looks at, a child of the runner: moved between runLook and
    /// shaftLook (optional; without it the camera looks where its lookAt already is).
    Ref<Transform> lookTarget;
    /// Follow offsets (in the target's heading frame: +z ahead, +y up) of the three framings.
    glm::vec3 runOffset{0.0f, 6.5f, -8.0f};
    glm::vec3 miningOffset{1.5f, 3.5f, -5.0f};
    /// Over the shaft, above and a little behind the runner: the camera sinks into the shaft
    /// with it, inside its walls, so no ground rim ever comes between them.
    glm::vec3 shaftOffset{0.0f, 6.0f, -2.2f};
    /// The menu's framing: lower and further back than the run's, so the whole runner stands
    /// above the upgrades panel; the run glides from it to runOffset.
    glm::vec3 menuOffset{0.0f, 6.5f, -8.0f};
    /// Where the camera looks, in the runner's frame: ahead of it on the track, at it in the
    /// shaft.
    glm::vec3 runLook{0.0f, 1.0f, 6.0f};
    glm::vec3 shaftLook{0.0f, 0.6f, 0.6f};
    /// On the win screen: a little higher over the shaft, looking above the runner, so the
    /// runner dances in the lower half of the picture, under the win card.
    glm::vec3 winOffset{0.0f, 7.0f, -2.2f};
    glm::vec3 winLook{0.0f, 3.2f, 0.9f};
    /// Seconds of game time to glide most of the way to a new framing.
    float blendSeconds = 0.5f;

    void OnFirstFrame() override;
    void OnFrame() override;

    void FrameRun();
    void FrameMining();
    void FrameShaft();
    void FrameWin();
    /// Puts the camera at its run framing at once (a level was loaded).
    void SnapToRun();
    /// Puts the camera at its menu framing at once (a level was loaded behind the menu).
    void SnapToMenu();

    const glm::vec3& Wanted() const { return wanted_; }
    const glm::vec3& WantedLook() const { return wantedLook_; }

  private:
    void SnapTo(const glm::vec3& offset);
    glm::vec3 wanted_{0.0f, 6.5f, -8.0f};
    glm::vec3 wantedLook_{0.0f, 1.0f, 6.0f};
};

void RegisterGameCameraTypes();

}  // namespace em
