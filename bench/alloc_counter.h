#pragma once
// Counts heap allocations by replacing the global operator new. Include it in exactly one
// source file of a benchmark program (each bench/*.cpp is its own program).

#include <atomic>
#include <cstdlib>
#include <new>

namespace em::bench {
inline std::atomic<long long> allocations{0};
/// Heap allocations made through operator new since the program started.
inline long long Allocations() {
    return allocations.load(std::memory_order_relaxed);
}
/// For allocators that bypass operator new (Bullet's hook): count one.
inline void CountAllocation() {
    allocations.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace em::bench

// noinline: once inlined into a caller, g++ pairs the malloc inside new with the free inside
// delete and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    em::bench::CountAllocation();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t size) {
    return operator new(size);
}
[[gnu::noinline]] void operator delete(void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p) noexcept {
    std::free(p);
}
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
