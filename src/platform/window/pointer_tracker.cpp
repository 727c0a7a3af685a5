/*
 * Filters raw mouse and touch calls through source_, which records who holds the finger, and
 * queues what passes as events. A press claims a free finger; moves and releases count only from
 * its holder. Emit also stores the position for Cancel.
 */
#include "platform/window/pointer_tracker.h"

namespace em {

void PointerTracker::Emit(PointerKind kind, glm::vec2 pixel) {
    last_ = pixel;
    // A drag sends far more moves than a frame needs; only the latest position matters.
    if (kind == PointerKind::Move && !events_.empty() && events_.back().kind == PointerKind::Move) {
        // Down, Move to 10, Move to 20, Up is reported as Down, Move to 20, Up. Only neighbouring
        // moves merge, so presses and releases keep their order.
        events_.back().pixel = pixel;
        return;
    }
    events_.push_back({kind, pixel, 0});
}

bool PointerTracker::IsHeldTouch(int64_t device, int64_t finger) const {
    return source_ == Source::Touch && device_ == device && finger_ == finger;
}

void PointerTracker::MouseDown(glm::vec2 pixel) {
    if (source_ != Source::None) return;
    source_ = Source::Mouse;
    Emit(PointerKind::Down, pixel);
}

void PointerTracker::MouseMove(glm::vec2 pixel) {
    if (source_ == Source::Mouse) Emit(PointerKind::Move, pixel);
}

void PointerTracker::MouseUp(glm::vec2 pixel) {
    if (source_ != Source::Mouse) return;
    source_ = Source::None;
    Emit(PointerKind::Up, pixel);
}

void PointerTracker::TouchDown(int64_t device, int64_t finger, glm::vec2 pixel) {
    if (source_ != Source::None) return;
    source_ = Source::Touch;
    device_ = device;
    finger_ = finger;
    Emit(PointerKind::Down, pixel);
}

void PointerTracker::TouchMove(int64_t device, int64_t finger, glm::vec2 pixel) {
    if (IsHeldTouch(device, finger)) Emit(PointerKind::Move, pixel);
}

void PointerTracker::TouchUp(int64_t device, int64_t finger, glm::vec2 pixel) {
    if (!IsHeldTouch(device, finger)) return;
    source_ = Source::None;
    Emit(PointerKind::Up, pixel);
}

// Freeing source_ also makes a late release of the same press fall through, so no second Up is
// queued.
void PointerTracker::Cancel() {
    if (source_ == Source::None) return;
    source_ = Source::None;
    Emit(PointerKind::Up, last_);
}

}  // namespace em
