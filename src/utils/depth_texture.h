#pragma once
// DepthTexture: switches the camera on its object to keep its depth as a texture at its first
// frame, so shaders (soft particles) can sample the scene's depth.
//
//   { "name": "Main Camera", "components": [ { "type": "Camera" }, { "type": "DepthTexture" } ] }

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace em {

template <class T>
class TypeBuilder;
class Camera;

class DepthTexture : public Component {
  public:
    static void Reflect(TypeBuilder<DepthTexture>& t);
    void OnFirstFrame() override;

  private:
    Ref<Camera> cam;  // the camera on this object, taken at the first frame
};

}  // namespace em
