/*
 * Glides a VirtualCamera's follow offset towards whichever framing was asked for last. The Frame
 * methods only change the goal in wanted_, and OnFrame closes the gap a little each frame; the
 * Snap methods move the goal and the camera together, so no glide follows.
 */
#include "app/game_camera.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/render/camera.h"

namespace em {

void GameCamera::Reflect(TypeBuilder<GameCamera>& t) {
    t.Field("virtualCamera", &GameCamera::virtualCamera)
        .Field("runOffset", &GameCamera::runOffset)
        .Field("miningOffset", &GameCamera::miningOffset)
        .Field("shaftOffset", &GameCamera::shaftOffset)
        .Field("menuOffset", &GameCamera::menuOffset)
        .Field("blendSeconds", &GameCamera::blendSeconds)
        .Operation("FrameRun", &GameCamera::FrameRun)
        .Operation("FrameMining", &GameCamera::FrameMining)
        .Operation("FrameShaft", &GameCamera::FrameShaft)
        .Operation("SnapToRun", &GameCamera::SnapToRun)
        .Operation("SnapToMenu", &GameCamera::SnapToMenu);
}

void GameCamera::OnFirstFrame() {
    SnapToRun();
}

void GameCamera::OnFrame() {
    VirtualCamera* cam = virtualCamera.Get();
    if (!cam) return;
    // Exponential approach: frame-rate independent, and a framing asked for mid-glide simply
    // becomes the new goal.
    const float dt = Time::DeltaTime();
    // At 60 frames a second and blendSeconds 0.5, k is 1 - exp(-0.1), about 0.095 of the remaining
    // gap; after blendSeconds about 95% is covered. A zero or negative blendSeconds jumps at once,
    // and avoids the division.
    const float k = blendSeconds > 0.0f ? 1.0f - std::exp(-3.0f * dt / blendSeconds) : 1.0f;
    cam->followOffset = glm::mix(cam->followOffset, wanted_, k);
}

void GameCamera::FrameRun() {
    wanted_ = runOffset;
}
void GameCamera::FrameMining() {
    wanted_ = miningOffset;
}
void GameCamera::FrameShaft() {
    wanted_ = shaftOffset;
}

void GameCamera::SnapToRun() {
    SnapTo(runOffset);
}

void GameCamera::SnapToMenu() {
    SnapTo(menuOffset);
}

// Sets wanted_ even without a camera; otherwise the next OnFrame would glide back to the old goal.
void GameCamera::SnapTo(const glm::vec3& offset) {
    wanted_ = offset;
    if (VirtualCamera* cam = virtualCamera.Get()) {
        cam->followOffset = offset;
        cam->Snap();
    }
}

void RegisterGameCameraTypes() {
    RegisterComponent<GameCamera>("GameCamera");
}

}  // namespace em
