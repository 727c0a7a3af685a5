#pragma once
// Registers the utility components (listeners, delayed callbacks, camera helpers, pools by
// reference, animation events) with the content loader.

namespace em {

/// Safe to call more than once. Call before the content loads.
void RegisterUtilsTypes();

}  // namespace em
