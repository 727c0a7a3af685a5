#pragma once
// Small value types shared by the draw list, the meshes, the font and the backends.

#include <compare>
#include <cstdint>

namespace em {

/// Names a mesh held by a render backend. 0 names nothing; ids are never reused, so a
/// destroyed mesh's id draws nothing instead of drawing some newer mesh.
struct MeshId {
    /// The backend's number for the mesh; 0 is none.
    uint32_t value = 0;
    /// True when the id was handed out (it may still have been destroyed since).
    constexpr bool IsValid() const { return value != 0; }
    /// Ordered by number, so ids can key sorted containers.
    constexpr auto operator<=>(const MeshId&) const = default;
};

/// Names an RGBA image held by a render backend. 0 means "no image": plain colour.
struct ImageId {
    /// The backend's number for the image; 0 is none.
    uint32_t value = 0;
    /// True when the id was handed out (it may still have been destroyed since).
    constexpr bool IsValid() const { return value != 0; }
    /// Ordered by number, so ids can key sorted containers.
    constexpr auto operator<=>(const ImageId&) const = default;
};

/// Horizontal placement of each line of a text relative to its anchor or rectangle.
enum class TextAlign : uint8_t { Left, Center, Right };

/// Vertical placement of a text block relative to its anchor or rectangle.
enum class VerticalAlign : uint8_t { Top, Middle, Bottom };

/// Which typeface a text is set in: the body font, or the heavy display font for titles and
/// big numbers. Icons ("{icon:coin}") are available in both.
enum class FontFace : uint8_t { Regular, Bold };

/// Rectangle on screen in pixels: origin at the top-left corner of the window, y grows down,
/// the same space as pointer positions.
struct PixelRect {
    /// Left edge, pixels from the window's left.
    float x = 0.0f;
    /// Top edge, pixels down from the window's top.
    float y = 0.0f;
    /// Pixels across.
    float width = 0.0f;
    /// Pixels down.
    float height = 0.0f;
};

}  // namespace em
