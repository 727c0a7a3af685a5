#pragma once
// Registers the feedback components (effects, time effects, flashes, haptics, life bar,
// floating texts) with the content loader.

namespace em {

/// Safe to call more than once. Call before the content loads.
void RegisterFeedbackTypes();

}  // namespace em
