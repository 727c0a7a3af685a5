#pragma once
// Turns each step's touching pairs into enter / stay / exit and collision-enter events.
// Private to src/platform/physics/. Knows nothing of Bullet: the world reports pairs to it.

#include <cstdint>
#include <vector>

#include "platform/physics/physics_world.h"

namespace em {

/// Two bodies seen together in one step. `order` is a body's creation number (unique for the
/// world's life, never reused), `user` its userId.
struct ContactPair {
    uint64_t firstOrder = 0;
    uint64_t otherOrder = 0;
    uint64_t firstUser = 0;
    uint64_t otherUser = 0;
};

/// Remembers which pairs touched in the previous step. Allocates only while its lists grow
/// (they start with room for a level's usual touches).
class ContactTracker {
  public:
    /// Pairs of each kind the lists have room for from the start.
    static constexpr size_t kRoomForPairs = 64;
    /// Events a step can give with that many pairs: each trigger pair enters, stays or exits
    /// (a step's and the previous step's pairs), each solid pair enters once.
    static constexpr size_t kRoomForEvents = 3 * kRoomForPairs;

    ContactTracker();
    /// Forgets the pairs reported for the step before; call once at the start of a report.
    void BeginStep();
    /// A trigger pair whose shapes overlap this step, the trigger first.
    void AddTriggerTouch(const ContactPair& pair);
    /// A solid pair whose contact manifold holds points this step; `touching` when a point is
    /// close enough to count as a touch. Either body may come first.
    void AddSolidContact(const ContactPair& pair, bool touching);
    /// Compares with the previous step and writes this step's events over `events`: trigger
    /// enters, stays, exits, then collision enters, each sorted by creation order of the
    /// first body, then of the other. A solid pair is new when it touches after a step in
    /// which it had no manifold points; one that keeps points stays in contact.
    void FinishStep(std::vector<ContactEvent>& events);

  private:
    struct Entry {
        ContactPair pair;
        bool touching = false;
    };
    static void SortUnique(std::vector<Entry>& entries);

    std::vector<Entry> triggers_;
    std::vector<Entry> lastTriggers_;
    std::vector<Entry> solids_;
    std::vector<Entry> lastSolids_;
    std::vector<ContactEvent> stays_;
    std::vector<ContactEvent> exits_;
    std::vector<ContactEvent> collisions_;
};

}  // namespace em
