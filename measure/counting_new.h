#pragma once
// The replacement of the global operator new that counts every allocation (alloc_counter.h).
// Include it in exactly one source file of a program. Nothing is replaced under the address
// sanitizer.

#include <cstdlib>
#include <new>

#include "measure/alloc_counter.h"

#if EM_COUNT_ALLOCATIONS
// noinline: once inlined into a caller, g++ pairs the malloc inside new with the free inside
// delete and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    em::measure::CountAllocation(size);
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
#endif
