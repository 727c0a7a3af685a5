/*
 * Sets the depth mode of the camera beside it once, at the first frame; without a camera it logs a
 * warning and changes no mode.
 */
#include "utils/depth_texture.h"

#include "platform/content/reflection.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/render/camera.h"

namespace em {

void DepthTexture::Reflect(TypeBuilder<DepthTexture>&) {}

void DepthTexture::OnFirstFrame() {
    cam = GetGameObject().GetComponent<Camera>();
    if (Camera* c = cam.Get())
        c->depthTextureMode = DepthTextureMode::Depth;
    else
        Log::Warning("DepthTexture: no Camera on this object; nothing switched", this);
}

}  // namespace em
