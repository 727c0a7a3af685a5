#pragma once
// Whether there is ground under the feet: a short ray down from just above the foot point that
// must hit a solid collider carrying the ground tag.
//
//   {"type": "GroundChecker", "groundCheckPoint": {"ref": "Feet"}, "groundTag": "Ground"}

#include <cstdint>
#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace em {

template <class T>
class TypeBuilder;

namespace Utils {

class GroundChecker : public Component {
  public:
    static void Reflect(TypeBuilder<GroundChecker>& t);

    /// At the feet; the ray starts groundCheckFootHeight above it along its up axis.
    Ref<Transform> groundCheckPoint;
    std::string groundTag = "Ground";
    uint32_t groundCheckMask = 0xFFFFFFFFu;
    float groundCheckFootHeight = 0.1f;
    float groundCheckDistance = 0.5f;

    /// A solid collider tagged groundTag lies within groundCheckDistance below the start.
    /// False without a foot point.
    bool IsGrounded() const;
};

}  // namespace Utils
}  // namespace em
