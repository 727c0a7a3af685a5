#pragma once
// What one Window::Poll reports. Plain data, no SDL, so input code can consume it without
// seeing the window system.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

namespace em {

/// Phase of the finger: pressed, dragged, lifted.
enum class PointerKind : uint8_t { Down, Move, Up };

/// The finger as the window sees it: the left mouse button or the first touch.
struct WindowPointerEvent {
    /// Pressed, dragged or lifted.
    PointerKind kind = PointerKind::Down;
    /// Position in pixels, origin top-left, y down (the space of the UI draw list); input code
    /// wanting y up uses PixelSize().y - pixel.y.
    glm::vec2 pixel{0.0f};
    /// Which finger; always 0 for now, as only the first touch (or the mouse) is followed.
    int fingerId = 0;
};

/// Everything that happened since the previous Poll. Reused: valid until the next Poll.
struct WindowEvents {
    /// The close button was pressed.
    bool quitRequested = false;
    /// Escape was pressed: the game pauses (scenes without a pause quit).
    bool escapePressed = false;
    /// The window lost keyboard focus (a held finger was released with an Up).
    bool focusLost = false;
    /// The window got keyboard focus back.
    bool focusGained = false;
    /// The drawable size changed (pixelSize holds the new one).
    bool resized = false;
    /// F11 switched between window and fullscreen.
    bool fullscreenToggled = false;
    /// Drawable size in pixels after these events.
    glm::ivec2 pixelSize{0};
    /// Finger events in the order they happened; consecutive moves are merged into one.
    std::vector<WindowPointerEvent> pointer;
};

}  // namespace em
