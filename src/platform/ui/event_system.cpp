#include "platform/ui/event_system.h"

#include "platform/content/reflection.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/core/runtime.h"
#include "platform/core/scene.h"
#include "platform/core/time.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_raycaster.h"
#include "platform/ui/ui_tree.h"

namespace em {

// ---------------------------------------------------------------------------------------------
// Delivery
// ---------------------------------------------------------------------------------------------

namespace {

// Calls `fn` on every running component of `object` implementing H; true when there was one.
// The list is read by index each time: a handler may add components (they go at the end).
template <class H, class Fn>
bool Execute(GameObject* object, Fn&& fn) {
    if (!object) return false;
    const Ref<GameObject> alive(object);
    bool handled = false;
    for (size_t i = 0; i < object->Components().size(); ++i) {
        Component* c = object->Components()[i].get();
        auto* handler = dynamic_cast<H*>(c);
        if (!handler || !c->IsRunning()) continue;
        handled = true;
        fn(*handler);
        if (!alive) break;  // torn down by the handler: stop touching it
    }
    return handled;
}

// The first object from `start` up its parents with a running handler of H.
template <class H>
GameObject* FindHandler(GameObject* start) {
    for (Transform* t = start ? &start->GetTransform() : nullptr; t; t = t->Parent()) {
        for (const auto& c : t->GetGameObject().Components())
            if (dynamic_cast<H*>(c.get()) && c->IsRunning()) return &t->GetGameObject();
    }
    return nullptr;
}

// Sends to the first object up from `start` that handles H; returns it (nullptr: nobody did).
template <class H, class Fn>
GameObject* ExecuteUpwards(GameObject* start, Fn&& fn) {
    GameObject* target = FindHandler<H>(start);
    if (target) Execute<H>(target, fn);
    return target;
}

bool IsSelfOrAncestorOf(const GameObject& candidate, const GameObject& object) {
    for (const Transform* t = &object.GetTransform(); t; t = t->Parent())
        if (&t->GetGameObject() == &candidate) return true;
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Registry
// ---------------------------------------------------------------------------------------------

EventSystem* EventSystem::Current() {
    if (!Runtime::Exists()) return nullptr;
    const Scene& active = ActiveScene();
    for (EventSystem* e : detail::Ui().eventSystems)
        if (&e->GetGameObject().GetScene() == &active) return e;
    return nullptr;
}

void EventSystem::OnEnable() {
    detail::Ui().eventSystems.push_back(this);
    pointers_.reserve(4);
}

void EventSystem::OnDisable() {
    auto& list = detail::Ui().eventSystems;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    // Let go of everything: a stick held while its event system goes would steer on forever.
    for (PointerState& p : pointers_)
        Cancel(p);
}

void EventSystem::OnFrame() {
    if (Current() != this) return;  // a second event system in the scene stays idle
    if (processedFrame_ == Time::FrameCount()) return;
    Process(Input::State());
}

// ---------------------------------------------------------------------------------------------
// Frame
// ---------------------------------------------------------------------------------------------

EventSystem::PointerState& EventSystem::StateFor(int pointerId) {
    for (PointerState& p : pointers_)
        if (p.data.pointerId == pointerId) return p;
    PointerState& p = pointers_.emplace_back();
    p.data.pointerId = pointerId;
    p.hovered.reserve(8);
    return p;
}

void EventSystem::Process(const InputState& input) {
    if (!IsRunning()) return;
    processedFrame_ = Runtime::Exists() ? Time::FrameCount() : -1;
    const glm::ivec2 screen = input.screenSize;
    StateFor(0);  // the finger is always the first entry
    for (PointerState& p : pointers_)
        p.seen = false;

    // The finger hovers like a mouse once it has shown itself at all: before any event its
    // position is only the default (0, 0).
    PointerFrame finger;
    finger.position = input.pointerPosition;
    finger.down = input.pointerDown;
    finger.held = input.pointerHeld;
    finger.up = input.pointerUp;
    fingerAppeared_ = fingerAppeared_ || finger.down || finger.held || finger.up ||
                      finger.position != lastFingerPosition_;
    lastFingerPosition_ = finger.position;
    finger.hovers = fingerAppeared_;
    pointers_[0].seen = true;
    ProcessPointer(pointers_[0], finger, screen);

    if (input.multiTouchEnabled) {
        for (const Touch& t : input.touches) {
            if (t.fingerId == 0 || !IsRunning()) continue;
            PointerState& state = StateFor(t.fingerId);
            state.seen = true;
            PointerFrame touch;
            touch.position = t.position;
            touch.up = t.phase == TouchPhase::Ended;
            // A tap inside one frame reads as Ended only: it still went down first.
            touch.down = t.phase == TouchPhase::Began || (touch.up && !state.pressed);
            touch.held = !touch.up;
            ProcessPointer(state, touch, screen);
        }
    }
    // Extra touches that vanished without an end (multi-touch switched off mid-press).
    for (size_t i = 1; i < pointers_.size(); ++i)
        if (!pointers_[i].seen && (pointers_[i].pressed || pointers_[i].present))
            Cancel(pointers_[i]);
}

void EventSystem::ProcessPointer(PointerState& state, const PointerFrame& frame,
                                 glm::ivec2 screenSize) {
    PointerEventData& e = state.data;
    const bool wasPresent = state.present;
    state.present = frame.hovers || frame.down || frame.held || state.pressed;
    e.delta = wasPresent && state.present ? frame.position - e.position : glm::vec2(0.0f);
    e.position = frame.position;
    Graphic* top = state.present ? UiRaycaster::RaycastTop(e.position, screenSize) : nullptr;
    GameObject* hit = top ? &top->GetGameObject() : nullptr;
    e.hit = hit;

    UpdateHover(state, hit);
    if (!IsRunning()) return;
    // The order covers every way presses and releases can share one frame: the held press
    // first gets its last movement and lets go, then a new press begins (and ends too when
    // the finger is already up again).
    if (state.pressed) {
        Drag(state);
        if (!IsRunning()) return;
        if (frame.up) Release(state);
        if (!IsRunning()) return;
    }
    if (frame.down) {
        Press(state);
        if (!IsRunning()) return;
        if (!frame.held) Release(state);
        if (!IsRunning()) return;
    }
    if (!frame.hovers && !state.pressed) {
        UpdateHover(state, nullptr);
        state.present = false;
    }
}

void EventSystem::Press(PointerState& state) {
    PointerEventData& e = state.data;
    e.delta = {0.0f, 0.0f};
    e.pressPosition = e.position;
    e.eligibleForClick = true;
    e.dragging = false;
    e.useDragThreshold = true;
    state.pressed = true;
    GameObject* hit = e.hit.Get();
    GameObject* pressed =
        ExecuteUpwards<PointerDownHandler>(hit, [&](PointerDownHandler& h) { h.OnPointerDown(e); });
    // Without a down handler the press still belongs to whoever would take the click.
    if (!pressed) pressed = FindHandler<PointerClickHandler>(hit);
    e.pointerPress = pressed;
    e.rawPointerPress = hit;
    e.pointerDrag = FindHandler<DragHandler>(hit);
}

void EventSystem::Drag(PointerState& state) {
    PointerEventData& e = state.data;
    GameObject* target = e.pointerDrag.Get();
    if (!target || !e.IsPointerMoving()) return;
    if (!e.dragging) {
        const glm::vec2 moved = e.position - e.pressPosition;
        if (e.useDragThreshold && glm::dot(moved, moved) < dragThreshold * dragThreshold) return;
        e.dragging = true;
        Execute<DragHandler>(target, [&](DragHandler& h) { h.OnBeginDrag(e); });
    }
    if (e.pointerPress != e.pointerDrag) {
        // Another object took the drag: the pressed one lets go and will not be clicked.
        Execute<PointerUpHandler>(e.pointerPress.Get(),
                                  [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
    }
    Execute<DragHandler>(e.pointerDrag.Get(), [&](DragHandler& h) { h.OnDrag(e); });
}

void EventSystem::Release(PointerState& state) {
    PointerEventData& e = state.data;
    state.pressed = false;
    GameObject* pressed = e.pointerPress.Get();
    Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(e); });
    // Click only when the release lands on what took the press (up the same parents).
    if (pressed && e.eligibleForClick && FindHandler<PointerClickHandler>(e.hit.Get()) == pressed)
        Execute<PointerClickHandler>(pressed, [&](PointerClickHandler& h) { h.OnPointerClick(e); });
    if (e.dragging)
        Execute<DragHandler>(e.pointerDrag.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
    e.eligibleForClick = false;
    e.dragging = false;
    e.pointerPress = nullptr;
    e.rawPointerPress = nullptr;
    e.pointerDrag = nullptr;
}

void EventSystem::UpdateHover(PointerState& state, GameObject* newEnter) {
    PointerEventData& e = state.data;
    if (newEnter && e.pointerEnter.Get() == newEnter) return;
    if (!newEnter && state.hovered.empty()) {
        e.pointerEnter = nullptr;
        return;
    }
    // Exits: what is hovered but is neither the new object nor one of its parents, deepest
    // first. Each is taken off the list before its handler runs.
    for (size_t i = 0; i < state.hovered.size();) {
        GameObject* h = state.hovered[i].Get();
        if (h && newEnter && IsSelfOrAncestorOf(*h, *newEnter)) {
            ++i;
            continue;
        }
        state.hovered.erase(state.hovered.begin() + static_cast<std::ptrdiff_t>(i));
        Execute<PointerExitHandler>(h, [&](PointerExitHandler& x) { x.OnPointerExit(e); });
    }
    e.pointerEnter = newEnter;
    // Enters: the new object and its parents up to the first one already hovered (whose
    // parents are hovered too), deepest first, ahead of the ones that stay.
    size_t entered = 0;
    for (Transform* t = newEnter ? &newEnter->GetTransform() : nullptr; t; t = t->Parent()) {
        GameObject* o = &t->GetGameObject();
        if (std::find(state.hovered.begin(), state.hovered.end(), Ref<GameObject>(o)) !=
            state.hovered.end())
            break;
        state.hovered.insert(state.hovered.begin() + static_cast<std::ptrdiff_t>(entered++), o);
    }
    for (size_t i = 0; i < entered && i < state.hovered.size(); ++i)
        Execute<PointerEnterHandler>(state.hovered[i].Get(),
                                     [&](PointerEnterHandler& h) { h.OnPointerEnter(e); });
}

void EventSystem::Cancel(PointerState& state) {
    PointerEventData& e = state.data;
    if (state.pressed) {
        state.pressed = false;
        if (e.dragging)
            Execute<DragHandler>(e.pointerDrag.Get(), [&](DragHandler& h) { h.OnEndDrag(e); });
        Execute<PointerUpHandler>(e.pointerPress.Get(),
                                  [&](PointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.dragging = false;
        e.pointerPress = nullptr;
        e.rawPointerPress = nullptr;
        e.pointerDrag = nullptr;
    }
    UpdateHover(state, nullptr);
    e.hit = nullptr;
    state.present = false;
}

// ---------------------------------------------------------------------------------------------
// Queries
// ---------------------------------------------------------------------------------------------

bool EventSystem::IsPointerOverUi(int pointerId) const {
    const PointerEventData* p = Pointer(pointerId);
    return p && p->hit;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
    for (const PointerState& p : pointers_)
        if (p.data.pointerId == pointerId && p.present) return &p.data;
    return nullptr;
}

void EventSystem::Reflect(TypeBuilder<EventSystem>& t) {
    t.Field("dragThreshold", &EventSystem::dragThreshold);
}

}  // namespace em
