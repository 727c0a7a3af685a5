#pragma once
// Heap allocations made through operator new since the test program started. The counting
// operator new lives in alloc_count.cpp (one per program); it costs one relaxed increment.

namespace em::test {

long long Allocations();

/// Whether the allocation figures of the game's own storage mean anything in this build: under
/// the address sanitizer its recycling pools are off and every frame's storage is fresh.
bool PooledBuild();

}  // namespace em::test
