/*
 * Turns the place of a UI element on the screen into a point in the world. Both components first
 * get the element's screen point from the same helper, then let a camera convert it: one on
 * request, at a fixed distance along the ray, the other on each frame, storing the result.
 */
#include "ui/ui_to_world.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"
#include "platform/ui/rect_transform.h"

namespace em {

glm::vec2 ScreenPointOf(const GameObject& object) {
    UiPlacement placement;
    if (UiLayout::PlacementOf(object, UiLayout::CurrentScreenSize(), placement))
        return placement.origin;
    // No placement was found for the object, so its world x and y are taken as pixels.
    const glm::vec3 p = object.GetTransform().Position();
    return {p.x, p.y};
}

// ---------------------------------------------------------------------------------------------
// UIToWorld
// ---------------------------------------------------------------------------------------------

void UIToWorld::Reflect(TypeBuilder<UIToWorld>& /*t*/) {}

void UIToWorld::OnFirstFrame() {
    instance_ = this;
    cam = Camera::Main();
}

glm::vec3 UIToWorld::GetPos() const {
    // The camera may have been replaced since the first frame (a level reload); fall back on
    // the current main camera rather than aiming at a dead one.
    const Camera* c = cam.Get();
    if (!c) c = Camera::Main();
    if (!c) {
        Log::Error("UIToWorld: no camera to cast from; using the element's own position", this);
        return GetTransform().Position();
    }
    const Ray ray = c->ScreenPointToRay(ScreenPointOf(GetGameObject()));
    // The distance runs along the ray, not along the camera's forward axis. From a camera at (0,
    // 0, -5) looking down +z, the direction (0.6, 0, 0.8) gives (6, 0, 3), which is 8 units deep.
    return c->GetTransform().Position() + ray.direction * kDistance;
}

// ---------------------------------------------------------------------------------------------
// UiToWorldTest
// ---------------------------------------------------------------------------------------------

void UiToWorldTest::Reflect(TypeBuilder<UiToWorldTest>& /*t*/) {}

void UiToWorldTest::OnFrame() {
    const Camera* c = Camera::Main();
    // Without a main camera, worldPos keeps the last point found.
    if (!c) return;
    const glm::vec2 p = ScreenPointOf(GetGameObject());
    worldPos = c->ScreenToWorldPoint({p.x, p.y, 0.0f});
}

}  // namespace em
