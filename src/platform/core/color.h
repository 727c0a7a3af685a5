#pragma once
// Colour as four floats in 0..1 (alpha 1 is opaque): what materials, sprites, text and colour
// tweens take. Defaults to opaque white, the tint that leaves a material as authored.

namespace em {

struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    bool operator==(const Color&) const = default;
};

}  // namespace em
