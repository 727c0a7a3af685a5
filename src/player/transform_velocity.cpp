#include "player/transform_velocity.h"

#include "platform/content/content.h"
#include "platform/core/time.h"
#include "platform/core/transform.h"

namespace em::Utils {

void TransformVelocity::Reflect(TypeBuilder<TransformVelocity>&) {}

void TransformVelocity::OnLateFrame() {
    const glm::vec3 position = GetTransform().Position();
    const float dt = Time::DeltaTime();
    if (!_previousPosition) {
        velocity = glm::vec3(0.0f);
    } else if (dt > 0.0f) {
        velocity = (position - *_previousPosition) / dt;
    }
    _previousPosition = position;
    // A rotation keeps lengths: turning the velocity is its direction turned, times its size.
    localVelocity = glm::inverse(GetTransform().Rotation()) * velocity;
}

}  // namespace em::Utils
