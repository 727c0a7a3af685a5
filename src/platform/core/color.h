#pragma once
// Colour as four floats in 0..1 (alpha 1 is opaque): what materials, sprites, text and colour
// tweens take. Defaults to opaque white, the tint that leaves a material as authored.

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

namespace em {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

/// As (r, g, b, a) for lerping and the draw list.
inline glm::vec4 ToVec4(const Color& c) {
    return {c.r, c.g, c.b, c.a};
}
/// The first three channels, for light colours.
inline glm::vec3 ToVec3(const Color& c) {
    return {c.r, c.g, c.b};
}
inline Color ToColor(const glm::vec4& v) {
    return {v.r, v.g, v.b, v.a};
}

}  // namespace em
