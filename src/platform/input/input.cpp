/*
 * Turns a frame's list of pointer events into state that game code can query at any point of that
 * frame. BeginFrame ages the touches left from the previous frame and then applies the new events
 * in order, updating the touch list and, for finger 0, the pointer fields as well. The static
 * Input functions read that state from the current instance, so their answers hold until the next
 * BeginFrame.
 */
#include "platform/input/input.h"

#include <algorithm>

#include "platform/core/current_instance.h"

namespace em {

void InputState::BeginFrame(const std::vector<PointerEvent>& events) {
    pointerDown = false;
    pointerUp = false;
    // Lifted touches leave; the rest are stationary until an event says otherwise.
    std::erase_if(touches, [](const Touch& t) { return t.phase == TouchPhase::Ended; });
    for (Touch& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {0.0f, 0.0f};
    }
    for (const PointerEvent& e : events) {
        if (e.finger != 0 && !multiTouchEnabled) continue;
        auto it = std::find_if(touches.begin(), touches.end(),
                               [&](const Touch& t) { return t.fingerId == e.finger; });
        switch (e.kind) {
            case PointerEvent::Kind::Down:
                // A finger has at most one entry. One lifted earlier in this frame is still listed
                // as Ended, so a new press reuses its entry and turns it back to Began.
                if (it == touches.end()) {
                    touches.push_back({e.finger, e.position, {0, 0}, TouchPhase::Began});
                } else {
                    it->phase = TouchPhase::Began;
                    it->position = e.position;
                }
                break;
            case PointerEvent::Kind::Move:
                if (it != touches.end()) {
                    // Adds up across the frame: moves from x 640 to 700 and then to 710 give 60 +
                    // 10 = 70.
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    // A touch that starts and moves in one frame must still be reported as Began,
                    // or its start would go unseen.
                    if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
                }
                break;
            case PointerEvent::Kind::Up:
                if (it != touches.end()) {
                    it->deltaPosition += e.position - it->position;
                    it->position = e.position;
                    it->phase = TouchPhase::Ended;
                }
                break;
        }
        if (e.finger != 0) continue;
        pointerPosition = e.position;  // a hovering mouse moves the pointer too
        if (e.kind == PointerEvent::Kind::Down) {
            pointerDown = true;
            pointerHeld = true;
        } else if (e.kind == PointerEvent::Kind::Up && pointerHeld) {
            // pointerDown is left alone, so a tap within one frame ends with down and up both true
            // and held false. An Up without a held pointer reports no release.
            pointerUp = true;
            pointerHeld = false;
        }
    }
}

InputState& Input::State() {
    return CurrentInstance<InputState>::Require("Input");
}
glm::vec2 Input::PointerPosition() {
    return State().pointerPosition;
}
bool Input::GetPointerDown() {
    return State().pointerDown;
}
bool Input::GetPointer() {
    return State().pointerHeld;
}
bool Input::GetPointerUp() {
    return State().pointerUp;
}
int Input::TouchCount() {
    return static_cast<int>(State().touches.size());
}
// Returns a copy. With no touches at all it is a default Touch: finger 0, Stationary, at (0, 0).
Touch Input::GetTouch(int index) {
    const auto& t = State().touches;
    if (t.empty()) return {};
    if (index < 0 || index >= static_cast<int>(t.size())) return t.front();
    return t[static_cast<size_t>(index)];
}
bool Input::MultiTouchEnabled() {
    return State().multiTouchEnabled;
}
void Input::SetMultiTouchEnabled(bool enabled) {
    State().multiTouchEnabled = enabled;
}
glm::ivec2 Input::ScreenSize() {
    return State().screenSize;
}

}  // namespace em
