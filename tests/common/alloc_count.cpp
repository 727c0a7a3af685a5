#include "common/alloc_count.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/physics/bullet_storage.h"

namespace {
std::atomic<long long> allocations{0};
}

namespace em::test {
long long Allocations() {
    return allocations.load(std::memory_order_relaxed);
}
bool PooledBuild() {
    return bullet_storage::Installed();
}
}  // namespace em::test

// Under the address sanitizer its own operator new stays (it pairs every new with its delete,
// the nothrow and array forms included); the figures are not used there.
#if defined(__SANITIZE_ADDRESS__)
#define EM_COUNT_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EM_COUNT_ALLOCATIONS 0
#endif
#endif
#ifndef EM_COUNT_ALLOCATIONS
#define EM_COUNT_ALLOCATIONS 1
#endif

#if EM_COUNT_ALLOCATIONS
// noinline: once inlined into a caller, g++ pairs the malloc inside new with the free inside
// delete and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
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
