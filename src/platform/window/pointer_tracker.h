#pragma once
// Folds mouse and touch input into one finger. Only one source drives the finger at a time:
// while a touch is held the mouse is ignored and the other way round, and touches after the
// first are ignored until it lifts. Mouse events the system synthesises from touches must be
// filtered out before they get here (the Window does that).

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/window/window_events.h"

namespace em {

/// Turns raw button and touch calls into WindowPointerEvents; reused frame to frame.
class PointerTracker {
  public:
    /// Left button pressed at a pixel position.
    void MouseDown(glm::vec2 pixel);
    /// Mouse moved; reported only while the button is held (a finger cannot hover).
    void MouseMove(glm::vec2 pixel);
    /// Left button released.
    void MouseUp(glm::vec2 pixel);
    /// A finger touched; device and finger ids as the system gives them.
    void TouchDown(int64_t device, int64_t finger, glm::vec2 pixel);
    /// A finger moved.
    void TouchMove(int64_t device, int64_t finger, glm::vec2 pixel);
    /// A finger lifted.
    void TouchUp(int64_t device, int64_t finger, glm::vec2 pixel);
    /// Releases a held finger where it last was (focus lost: the Up would never come).
    void Cancel();

    /// True while the finger is down.
    bool IsDown() const { return source_ != Source::None; }
    /// Events since the last ClearEvents, in order.
    const std::vector<WindowPointerEvent>& Events() const { return events_; }
    /// Forgets the reported events, keeping capacity.
    void ClearEvents() { events_.clear(); }

  private:
    enum class Source : uint8_t { None, Mouse, Touch };

    void Emit(PointerKind kind, glm::vec2 pixel);
    bool IsHeldTouch(int64_t device, int64_t finger) const;

    Source source_ = Source::None;
    int64_t device_ = 0;
    int64_t finger_ = 0;
    glm::vec2 last_{0.0f};
    std::vector<WindowPointerEvent> events_;
};

}  // namespace em
