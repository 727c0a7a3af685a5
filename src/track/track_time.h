#pragma once
// Timing helpers for the track's sequences.

#include "platform/core/sequence.h"
#include "platform/core/time.h"

namespace em {

/// Waits until `at` seconds of scaled game time (Time::Now()). Sequences that time each step
/// from their own start this way resume in the first frame at or after each moment, and the
/// frame-sized lateness of one resume never adds up over the following steps.
inline WaitSeconds WaitUntilTime(double at) {
    return WaitSeconds{static_cast<float>(at - Time::Now())};
}

}  // namespace em
