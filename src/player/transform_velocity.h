#pragma once
// Measures its object's velocity from the move since the last frame, after every per-frame
// update (so a reader next frame sees the whole move): in world axes and in the object's own.
//
//   {"type": "TransformVelocity"}

#include <optional>

#include <glm/glm.hpp>

#include "platform/core/component.h"

namespace em {

template <class T>
class TypeBuilder;

namespace Utils {

class TransformVelocity : public Component {
  public:
    static void Reflect(TypeBuilder<TransformVelocity>& t);

    /// World units per second.
    glm::vec3 velocity{0.0f};
    /// The same velocity in the object's local axes (rotation only).
    glm::vec3 localVelocity{0.0f};

    /// The first frame reports zero; a frame of zero length (time stopped) keeps the last
    /// velocity instead of dividing by zero.
    void OnLateFrame() override;

  private:
    std::optional<glm::vec3> _previousPosition;
};

}  // namespace Utils
}  // namespace em
