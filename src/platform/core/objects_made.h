#pragma once
// A count of every Object made in this process (game objects, components, transforms, data
// assets). Objects found in a scene earlier are still all there are (less those destroyed since)
// while it has not changed, so a search of the scene can be kept until it does.

#include <cstdint>

namespace em {

/// How many objects this process has made so far.
uint64_t ObjectsMade();

}  // namespace em
