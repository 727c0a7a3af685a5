#pragma once
// EventSystem: turns the frame's pointer input into UI notifications (pointer_events.h).
//
// Each frame it hit-tests the pointer against the UI (ui_raycaster.h) and sends, per pointer:
//   enter / exit   when the element under it changes (to each object whose subtree it came into
//                  or left, deepest first)
//   down           when it goes down; the object that took it also receives up when it goes up
//   click          when it goes up over the same object that took the down
//   begin drag, drag, end drag
//                  to the drag handler above the pressed element, once the press has moved
//                  dragThreshold pixels (or at once when a down handler cleared
//                  useDragThreshold); drag every frame it moves; end on release. A drag taken
//                  by an object other than the pressed one sends that one up and cancels the
//                  click (a scroll area under a button).
//
// The finger (pointer 0: mouse or first touch) hovers: enter and exit follow it while it is up,
// once it has moved at all. Extra touches (finger ids other than 0) exist only while down.
// Only running components receive anything.
//
// Place one EventSystem in a scene; it works in its every-frame hook, or earlier in the frame
// when the frame loop calls Process itself (then the hook does nothing for that frame).

#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/component.h"
#include "platform/ui/pointer_events.h"

namespace em {

template <class T>
class TypeBuilder;

class InputState;

class EventSystem : public Component {
  public:
    static void Reflect(TypeBuilder<EventSystem>& t);
    /// Pixels a press must move before a drag begins; absorbs finger wobble on a tap.
    float dragThreshold = 10.0f;

    /// The running event system of the active scene (the first enabled), or nullptr.
    static EventSystem* Current();

    /// Handles one frame of input: hit tests and sends notifications. Called by the frame
    /// hook; the frame loop or a test may call it directly.
    void Process(const InputState& input);

    /// The pointer is over a UI element that receives touches (gameplay input should leave it
    /// alone). False for a pointer that is not down or hovering.
    bool IsPointerOverUi(int pointerId = 0) const;
    /// State of a tracked pointer, or nullptr.
    const PointerEventData* Pointer(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnFrame() override;

  private:
    struct PointerState {
        PointerEventData data;
        bool present = false;  // hovering or down, so hit tests and enter/exit apply
        bool pressed = false;
        bool seen = false;                     // used this frame (touch bookkeeping)
        std::vector<Ref<GameObject>> hovered;  // deepest first
    };
    struct PointerFrame {
        glm::vec2 position{0.0f};
        bool down = false;
        bool held = false;
        bool up = false;
        bool hovers = false;
    };

    PointerState& StateFor(int pointerId);
    void ProcessPointer(PointerState& state, const PointerFrame& frame, glm::ivec2 screenSize);
    void Press(PointerState& state);
    void Release(PointerState& state);
    void Drag(PointerState& state);
    void UpdateHover(PointerState& state, GameObject* newEnter);
    void Cancel(PointerState& state);

    std::vector<PointerState> pointers_;  // pointer 0 first; entries are reused, never erased
    int64_t processedFrame_ = -1;
    glm::vec2 lastFingerPosition_{0.0f};
    bool fingerAppeared_ = false;  // the finger has pressed or moved since this system began
};

}  // namespace em
