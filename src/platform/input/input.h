#pragma once
// Pointer and touch input. The left mouse button or the first touch is "the finger".
//
// Screen points are in pixels with the origin at the BOTTOM-LEFT corner of the window and +y
// up (the window layer converts from the top-left origin of the operating system), so "up" on
// the screen is +y everywhere in game code.
//
// Each frame the engine feeds the events that arrived since the previous frame; "pressed this
// frame" and "released this frame" then hold for that whole frame, through all of its physics
// steps. A press and a release inside one frame are both seen.

#include <glm/glm.hpp>
#include <vector>

namespace em {

/// One pointer change from a device or a script.
struct PointerEvent {
    enum class Kind { Down, Move, Up };
    Kind kind = Kind::Move;
    glm::vec2 position{0.0f};  // pixels, bottom-left origin
    int finger = 0;            // 0 = mouse or first touch
};

/// Touch phases of the frame, as a touch screen reports them.
enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 deltaPosition{0.0f};
    TouchPhase phase = TouchPhase::Stationary;
};

/// Where input comes from: the window's devices, or a script in headless runs.
class InputSource {
  public:
    virtual ~InputSource() = default;
    /// Appends the events that happened up to `realTime` (seconds since start).
    virtual void Poll(double realTime, std::vector<PointerEvent>& out) = 0;
};

/// The input state of the current frame; the engine owns one and makes it the
/// CurrentInstance<InputState> that Input:: reads.
class InputState {
  public:
    /// Applies this frame's events (the engine's input phase).
    void BeginFrame(const std::vector<PointerEvent>& events);

    glm::vec2 pointerPosition{0.0f};
    bool pointerDown = false;  // pressed this frame
    bool pointerHeld = false;  // held now
    bool pointerUp = false;    // released this frame
    bool multiTouchEnabled = true;
    std::vector<Touch> touches;  // fingers down this frame (or lifted this frame)
    glm::ivec2 screenSize{1280, 720};
};

/// The current engine's input, read by game code.
class Input {
  public:
    static glm::vec2 PointerPosition();
    /// Finger (left button) went down this frame.
    static bool GetPointerDown();
    /// Finger is down now.
    static bool GetPointer();
    /// Finger went up this frame.
    static bool GetPointerUp();
    static int TouchCount();
    /// i-th touch of this frame; the first touch when out of range.
    static Touch GetTouch(int index);
    static bool MultiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);
    /// Pixel size of the screen the points refer to.
    static glm::ivec2 ScreenSize();
    /// The current engine's state; throws logic_error when no engine exists.
    static InputState& State();
};

}  // namespace em
