#include "platform/physics/contact_tracker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/contact_event_printer.h"

namespace em {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Bodies 1 and 2 (creation order = userId * 10 so the two never get mixed up).
ContactPair Pair(uint64_t a, uint64_t b) {
    return {a, b, a * 10, b * 10};
}
ContactEvent Hit(uint64_t a, uint64_t b) {
    return {ContactKind::CollisionEnter, a * 10, b * 10};
}

enum class Report { None, Near, Touching };

// A solid pair reported step after step: only near (points within Bullet's contact
// threshold), touching, or gone. Collision enter comes once per stretch of contact.
TEST(ContactTracker, SolidPairEntersOncePerStretchOfContact) {
    ContactTracker tracker;
    std::vector<ContactEvent> events;
    const Report script[] = {Report::Near, Report::Touching, Report::Near, Report::Touching,
                             Report::None, Report::Near,     Report::None, Report::Touching};
    const bool expectHit[] = {false, true, false, false, false, false, false, true};
    for (size_t step = 0; step < std::size(script); ++step) {
        tracker.BeginStep();
        if (script[step] != Report::None) {
            // Reported the other way round half of the time: order must not matter.
            const ContactPair p = step % 2 ? Pair(2, 1) : Pair(1, 2);
            tracker.AddSolidContact(p, script[step] == Report::Touching);
        }
        tracker.FinishStep(events);
        if (expectHit[step]) {
            EXPECT_THAT(events, ElementsAre(Hit(1, 2))) << "step " << step;
        } else {
            EXPECT_THAT(events, IsEmpty()) << "step " << step;
        }
    }
}

TEST(ContactTracker, PairWithTwoManifoldsCountsOnce) {
    ContactTracker tracker;
    std::vector<ContactEvent> events;
    tracker.BeginStep();
    tracker.AddTriggerTouch(Pair(1, 2));
    tracker.AddTriggerTouch(Pair(1, 2));
    tracker.AddSolidContact(Pair(3, 4), false);
    tracker.AddSolidContact(Pair(4, 3), true);
    tracker.FinishStep(events);
    EXPECT_THAT(events, ElementsAre(ContactEvent{ContactKind::TriggerEnter, 10, 20}, Hit(3, 4)));
}

}  // namespace
}  // namespace em
