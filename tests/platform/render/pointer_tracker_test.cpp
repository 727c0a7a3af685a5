/*
 * Checks how mouse and touch input become the events of a single finger. Each scenario feeds a
 * fresh tracker a series of calls and compares the queued events and the final held state with
 * what is expected. Whichever mouse or touch goes down first owns the finger until it is released
 * or cancelled, and input from the others is dropped meanwhile.
 */
#include "platform/window/pointer_tracker.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace em {
namespace {

struct Expected {
    PointerKind kind;
    glm::vec2 pixel;
};

// One row of the table: input makes the calls, events is the complete queue they should leave, and
// downAfter says whether the finger is still held at the end.
struct Scenario {
    const char* name;
    std::function<void(PointerTracker&)> input;
    std::vector<Expected> events;
    bool downAfter;
};

constexpr int64_t kScreen = 1;  // touch device id

TEST(PointerTracker, FoldsMouseAndTouchIntoOneFinger) {
    using K = PointerKind;
    const std::vector<Scenario> scenarios = {
        {"click and drag with the mouse",
         [](PointerTracker& p) {
             p.MouseMove({5, 5});  // hovering: a finger cannot hover
             p.MouseDown({10, 20});
             p.MouseMove({11, 21});
             p.MouseMove({15, 25});  // merged with the move before
             // The release adds an event of its own at its own pixel, and the move after it is
             // hovering again and adds nothing.
             p.MouseUp({15, 25});
             p.MouseMove({30, 30});
         },
         {{K::Down, {10, 20}}, {K::Move, {15, 25}}, {K::Up, {15, 25}}},
         false},
        {"a second touch is ignored while the first is down",
         [](PointerTracker& p) {
             p.TouchDown(kScreen, 7, {100, 100});
             p.TouchDown(kScreen, 8, {300, 300});
             // Touch 8 was refused when it went down, so its move and release must not disturb
             // touch 7, which still owns the finger.
             p.TouchMove(kScreen, 8, {310, 310});
             p.TouchUp(kScreen, 8, {310, 310});
             p.TouchMove(kScreen, 7, {120, 100});
             p.TouchUp(kScreen, 7, {120, 100});
         },
         {{K::Down, {100, 100}}, {K::Move, {120, 100}}, {K::Up, {120, 100}}},
         false},
        {"the mouse is ignored while a touch is down, and the other way round",
         [](PointerTracker& p) {
             p.TouchDown(kScreen, 1, {50, 50});
             p.MouseDown({60, 60});
             p.MouseUp({60, 60});
             p.TouchUp(kScreen, 1, {50, 50});
             p.MouseDown({70, 70});
             p.TouchDown(kScreen, 2, {80, 80});
             // The mouse pressed at (70, 70) holds the finger and is not released, so lifting this
             // touch changes nothing and the scenario ends with the finger down.
             p.TouchUp(kScreen, 2, {80, 80});
         },
         {{K::Down, {50, 50}}, {K::Up, {50, 50}}, {K::Down, {70, 70}}},
         true},
        {"the same finger id on another device is another finger",
         [](PointerTracker& p) {
             p.TouchDown(kScreen, 1, {50, 50});
             // Device and finger id must both match. This release shares only the id 1, so the
             // finger stays down and no Up is queued.
             p.TouchUp(kScreen + 1, 1, {0, 0});
         },
         {{K::Down, {50, 50}}},
         true},
        {"losing focus lifts a held finger where it last was",
         [](PointerTracker& p) {
             p.MouseDown({10, 10});
             p.MouseMove({40, 40});
             // No position is passed in, so the Up has to use the last known one, (40, 40).
             p.Cancel();
             p.MouseUp({90, 90});  // the release that arrives later changes nothing
             // With no finger held, a second cancel must not queue another Up.
             p.Cancel();
         },
         {{K::Down, {10, 10}}, {K::Move, {40, 40}}, {K::Up, {40, 40}}},
         false},
        {"moves around a press are not merged into it",
         [](PointerTracker& p) {
             p.TouchDown(kScreen, 3, {1, 1});
             p.TouchMove(kScreen, 3, {2, 2});
             p.TouchUp(kScreen, 3, {2, 2});
             p.TouchDown(kScreen, 3, {5, 5});
             // This move must not be merged with the one at (2, 2): an Up and a Down lie between
             // them, and joining them would lose where the first press ended.
             p.TouchMove(kScreen, 3, {6, 6});
         },
         {{K::Down, {1, 1}},
          {K::Move, {2, 2}},
          {K::Up, {2, 2}},
          {K::Down, {5, 5}},
          {K::Move, {6, 6}}},
         true},
    };
    for (const Scenario& s : scenarios) {
        SCOPED_TRACE(s.name);
        PointerTracker tracker;
        s.input(tracker);
        const auto& events = tracker.Events();
        // Stops here when the counts differ, because the loop indexes both lists with the same i.
        ASSERT_EQ(events.size(), s.events.size());
        for (size_t i = 0; i < events.size(); ++i) {
            EXPECT_EQ(events[i].kind, s.events[i].kind) << "event " << i;
            EXPECT_EQ(events[i].pixel, s.events[i].pixel) << "event " << i;
            // The id is 0 whatever the source, even for touches numbered 3 or 7, so the receiver
            // sees one finger.
            EXPECT_EQ(events[i].fingerId, 0);
        }
        EXPECT_EQ(tracker.IsDown(), s.downAfter);
    }
}

TEST(PointerTracker, ClearingEventsKeepsTheFingerDown) {
    PointerTracker tracker;
    tracker.MouseDown({1, 1});
    // Only the queue is emptied. If the held state went with it, the next move would count as
    // hovering and leave no event.
    tracker.ClearEvents();
    tracker.MouseMove({2, 2});
    ASSERT_EQ(tracker.Events().size(), 1u);
    EXPECT_EQ(tracker.Events()[0].kind, PointerKind::Move);
}

}  // namespace
}  // namespace em
