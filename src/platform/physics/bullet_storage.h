#pragma once
// Bullet's heap. Every allocation Bullet makes (bodies, shapes, broadphase proxies and tree
// nodes, pair and contact arrays) of up to 8 KB comes from free lists of blocks in eight sizes,
// cut from slabs; a freed block goes back to its list and is never returned to the system.
// After a level's bodies have joined the world, TopUp makes sure each list keeps a few blocks
// spare, so bodies that join or meet during play (a gem let go, a tool shown at the win) take
// storage made as the level loaded instead of allocating in the middle of a frame.
//
// Installed as Bullet's allocator before main runs (process-wide; thread-safe). Larger blocks go
// straight to operator new. Under the address sanitizer nothing is installed, so a use after
// free inside Bullet is still caught.

#include <cstddef>

namespace em::bullet_storage {

/// Whether Bullet's allocations come from these lists (false under the address sanitizer). A
/// program that sets its own (btAlignedAllocSetCustom) replaces them; it must do so before any
/// world exists.
bool Installed();
/// Makes sure every size keeps its spare blocks (allocating slabs where one is short).
void TopUp();
/// Blocks of any size on the free lists now.
size_t FreeBlocks();
/// Slabs allocated so far (each a single allocation).
size_t Slabs();

}  // namespace em::bullet_storage
