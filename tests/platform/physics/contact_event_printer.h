#pragma once
// Readable gtest output for contact events; include it wherever events are compared, so every
// test file prints them the same way.

#include <ostream>

#include "platform/physics/physics_world.h"

namespace em {

/// "TriggerEnter(1, 2)".
inline void PrintTo(const ContactEvent& e, std::ostream* os) {
    static const char* const kNames[] = {"TriggerEnter", "TriggerStay", "TriggerExit",
                                         "CollisionEnter"};
    *os << kNames[static_cast<int>(e.kind)] << "(" << e.triggerOrFirst << ", " << e.other << ")";
}

}  // namespace em
