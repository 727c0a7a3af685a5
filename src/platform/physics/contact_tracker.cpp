/*
 * Compares the pairs reported in this step with those kept from the step before and writes the
 * differences as events. A step runs as BeginStep, then the two Add methods in whatever order,
 * then FinishStep, which sorts and merges the reports, walks them against the previous lists and
 * finally swaps the lists, so this step becomes the one to compare with next time.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>
#include <utility>

namespace em {

namespace {

bool SamePair(const ContactPair& a, const ContactPair& b) {
    return a.firstOrder == b.firstOrder && a.otherOrder == b.otherOrder;
}

// Orders by first body, then by the other: (1, 9) comes before (2, 3).
bool Before(const ContactPair& a, const ContactPair& b) {
    return a.firstOrder != b.firstOrder ? a.firstOrder < b.firstOrder : a.otherOrder < b.otherOrder;
}

}  // namespace

ContactTracker::ContactTracker() {
    for (auto* list : {&triggers_, &lastTriggers_, &solids_, &lastSolids_})
        list->reserve(kRoomForPairs);
    for (auto* list : {&stays_, &exits_, &collisions_})
        list->reserve(kRoomForPairs);
}

// FinishStep's swap leaves older pairs in these lists, so without this clear they would count as
// touching again.
void ContactTracker::BeginStep() {
    triggers_.clear();
    solids_.clear();
}

void ContactTracker::AddTriggerTouch(const ContactPair& pair) {
    triggers_.push_back({pair, true});
}

void ContactTracker::AddSolidContact(const ContactPair& pair, bool touching) {
    ContactPair ordered = pair;
    // Lower creation number first, users swapped along: a pair reported as (7, 3) and later as (3,
    // 7) stays one pair and does not enter twice.
    if (ordered.otherOrder < ordered.firstOrder) {
        std::swap(ordered.firstOrder, ordered.otherOrder);
        std::swap(ordered.firstUser, ordered.otherUser);
    }
    solids_.push_back({ordered, touching});
}

// A pair can own more than one manifold: merge them into one entry.
void ContactTracker::SortUnique(std::vector<Entry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return Before(a.pair, b.pair); });
    size_t out = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (out > 0 && SamePair(entries[out - 1].pair, entries[i].pair)) {
            // One touching manifold is enough, whichever order the sort left equal pairs in.
            entries[out - 1].touching |= entries[i].touching;
        } else {
            entries[out++] = entries[i];
        }
    }
    entries.resize(out);
}

void ContactTracker::FinishStep(std::vector<ContactEvent>& events) {
    SortUnique(triggers_);
    SortUnique(solids_);
    events.clear();
    stays_.clear();
    exits_.clear();
    collisions_.clear();

    // Both lists are sorted by pair: one merge walk gives enters, stays and exits in order.
    const auto event = [](ContactKind kind, const ContactPair& p) {
        return ContactEvent{kind, p.firstUser, p.otherUser};
    };
    size_t i = 0, j = 0;
    // With (1,5), (2,4) now and (1,5), (3,4) before, this gives stay (1,5), enter (2,4), exit
    // (3,4). Enters go straight to the output; the rest wait so that each kind stays together.
    while (i < triggers_.size() || j < lastTriggers_.size()) {
        if (j == lastTriggers_.size() ||
            (i < triggers_.size() && Before(triggers_[i].pair, lastTriggers_[j].pair))) {
            events.push_back(event(ContactKind::TriggerEnter, triggers_[i++].pair));
        } else if (i == triggers_.size() || Before(lastTriggers_[j].pair, triggers_[i].pair)) {
            exits_.push_back(event(ContactKind::TriggerExit, lastTriggers_[j++].pair));
        } else {
            stays_.push_back(event(ContactKind::TriggerStay, triggers_[i++].pair));
            ++j;
        }
    }

    // Solid pairs keep contact while their manifold holds points (Bullet keeps them up to its
    // 2 cm contact threshold), so a resting or sliding body does not flicker in and out.
    size_t kept = 0;
    j = 0;
    for (const Entry& e : solids_) {
        while (j < lastSolids_.size() && Before(lastSolids_[j].pair, e.pair))
            ++j;
        const bool wasInContact = j < lastSolids_.size() && SamePair(lastSolids_[j].pair, e.pair);
        if (!wasInContact && !e.touching) continue;  // near, not touching yet
        if (!wasInContact) collisions_.push_back(event(ContactKind::CollisionEnter, e.pair));
        // Compacts in place; `kept` never passes the entry being read. Skipped near pairs are not
        // remembered, so their first real touch still counts as an enter.
        solids_[kept++] = e;
    }
    solids_.resize(kept);

    events.insert(events.end(), stays_.begin(), stays_.end());
    events.insert(events.end(), exits_.begin(), exits_.end());
    events.insert(events.end(), collisions_.begin(), collisions_.end());
    std::swap(triggers_, lastTriggers_);
    std::swap(solids_, lastSolids_);
}

}  // namespace em
