/*
 * Eases a virtual camera's follow offset and look point toward a goal framing. The Frame calls
 * only store the goal in wanted_ and wantedLook_; OnFrame then closes part of the gap each frame.
 * The snap calls set the goal and the current values together, so nothing is left to glide.
 */
#include "app/game_camera.h"

#include <cmath>

#include <glm/glm.hpp>

#include "platform/content/reflection.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"
#include "platform/render/camera.h"

namespace em {

void GameCamera::Reflect(TypeBuilder<GameCamera>& t) {
    t.Field("virtualCamera", &GameCamera::virtualCamera)
        .Field("lookTarget", &GameCamera::lookTarget)
        .Field("runOffset", &GameCamera::runOffset)
        .Field("miningOffset", &GameCamera::miningOffset)
        .Field("shaftOffset", &GameCamera::shaftOffset)
        .Field("menuOffset", &GameCamera::menuOffset)
        .Field("runLook", &GameCamera::runLook)
        .Field("shaftLook", &GameCamera::shaftLook)
        .Field("winOffset", &GameCamera::winOffset)
        .Field("winLook", &GameCamera::winLook)
        .Field("blendSeconds", &GameCamera::blendSeconds)
        .Operation("FrameRun", &GameCamera::FrameRun)
        .Operation("FrameMining", &GameCamera::FrameMining)
        .Operation("FrameShaft", &GameCamera::FrameShaft)
        .Operation("FrameWin", &GameCamera::FrameWin)
        .Operation("SnapToRun", &GameCamera::SnapToRun)
        .Operation("SnapToMenu", &GameCamera::SnapToMenu);
}

void GameCamera::OnFirstFrame() {
    // Replaces the header's default goals with the offsets the content has set, before gliding
    // begins.
    SnapToRun();
}

void GameCamera::OnFrame() {
    VirtualCamera* cam = virtualCamera.Get();
    if (!cam) return;
    // Exponential approach: frame-rate independent, and a framing asked for mid-glide simply
    // becomes the new goal.
    const float dt = Time::DeltaTime();
    // After blendSeconds about 95% of the gap is closed (1 - e^-3). With 0.5 s and a 1/60 s frame,
    // k is 1 - e^-0.1, about 0.095. Zero or less jumps to the goal in one frame and avoids the
    // division.
    const float k = blendSeconds > 0.0f ? 1.0f - std::exp(-3.0f * dt / blendSeconds) : 1.0f;
    cam->followOffset = glm::mix(cam->followOffset, wanted_, k);
    if (Transform* look = lookTarget.Get())
        look->SetLocalPosition(glm::mix(look->LocalPosition(), wantedLook_, k));
}

void GameCamera::FrameRun() {
    wanted_ = runOffset;
    wantedLook_ = runLook;
}
void GameCamera::FrameMining() {
    wanted_ = miningOffset;
    wantedLook_ = runLook;
}
void GameCamera::FrameShaft() {
    wanted_ = shaftOffset;
    wantedLook_ = shaftLook;
}

void GameCamera::FrameWin() {
    wanted_ = winOffset;
    wantedLook_ = winLook;
}

void GameCamera::SnapToRun() {
    SnapTo(runOffset);
}

void GameCamera::SnapToMenu() {
    SnapTo(menuOffset);
}

// The goal changes too, or the next OnFrame would glide back to the old framing.
void GameCamera::SnapTo(const glm::vec3& offset) {
    wanted_ = offset;
    wantedLook_ = runLook;
    if (Transform* look = lookTarget.Get()) look->SetLocalPosition(runLook);
    if (VirtualCamera* cam = virtualCamera.Get()) {
        cam->followOffset = offset;
        cam->Snap();
    }
}

void RegisterGameCameraTypes() {
    RegisterComponent<GameCamera>("GameCamera");
}

}  // namespace em
