#include "platform/physics/bullet_storage.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define EM_BULLET_STORAGE 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EM_BULLET_STORAGE 0
#endif
#endif
#ifndef EM_BULLET_STORAGE
#define EM_BULLET_STORAGE 1
#endif

namespace em::bullet_storage {

namespace {

constexpr size_t kSizes = 8;
constexpr size_t kSmallest = 64;  // block sizes: 64 B, 128 B ... 8 KB
// Spare blocks per size after TopUp: many of the small ones (a body's proxy and tree nodes, a
// contact's manifold), a few of the array sizes.
constexpr std::array<size_t, kSizes> kSpare = {128, 128, 32, 16, 8, 4, 4, 2};
constexpr size_t kMaxSlabs = 256;

struct FreeBlock {
    FreeBlock* next;
};

struct Slab {
    const char* begin;
    const char* end;
    size_t size;  // of its blocks
};

struct Storage {
    std::mutex mutex;
    std::array<FreeBlock*, kSizes> free{};
    std::array<size_t, kSizes> freeCount{};
    std::array<size_t, kSizes> blockCount{};  // cut so far, free or lent
    std::array<Slab, kMaxSlabs> slabs{};
    size_t slabCount = 0;
    bool installed = false;
};

Storage& State() {
    static Storage* storage = new Storage;  // outlives every Bullet object, even at exit
    return *storage;
}

size_t SizeIndex(size_t size) {
    size_t index = 0;
    for (size_t block = kSmallest; block < size; block <<= 1)
        ++index;
    return index;
}

// Cuts `count` blocks of size class `index` from one new slab. Holds the lock.
bool AddSlab(Storage& s, size_t index, size_t count) {
    if (s.slabCount == kMaxSlabs) return false;
    const size_t block = kSmallest << index;
    char* memory = static_cast<char*>(::operator new(block* count, std::nothrow));
    if (!memory) return false;
    s.slabs[s.slabCount++] = {memory, memory + block * count, block};
    for (size_t i = 0; i < count; ++i) {
        auto* b = reinterpret_cast<FreeBlock*>(memory + i * block);
        b->next = s.free[index];
        s.free[index] = b;
    }
    s.freeCount[index] += count;
    s.blockCount[index] += count;
    return true;
}

const Slab* SlabOf(const Storage& s, const void* p) {
    const char* c = static_cast<const char*>(p);
    for (size_t i = 0; i < s.slabCount; ++i)
        if (c >= s.slabs[i].begin && c < s.slabs[i].end) return &s.slabs[i];
    return nullptr;
}

void* Allocate(size_t size) {
    if (size > (kSmallest << (kSizes - 1))) return ::operator new(size);
    Storage& s = State();
    const size_t index = SizeIndex(size);
    std::lock_guard lock(s.mutex);
    // An empty list doubles its size class: a level of many bodies needs few slabs.
    if (!s.free[index] && !AddSlab(s, index, std::max(kSpare[index], s.blockCount[index])))
        return ::operator new(size);
    FreeBlock* b = s.free[index];
    s.free[index] = b->next;
    --s.freeCount[index];
    return b;
}

void Release(void* p) {
    if (!p) return;
    Storage& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (const Slab* slab = SlabOf(s, p)) {
            const size_t index = SizeIndex(slab->size);
            auto* b = static_cast<FreeBlock*>(p);
            b->next = s.free[index];
            s.free[index] = b;
            ++s.freeCount[index];
            return;
        }
    }
    ::operator delete(p);
}

// Before main: Bullet allocates nothing until a world exists.
[[maybe_unused]] const bool installedAtStart = [] {
#if EM_BULLET_STORAGE
    btAlignedAllocSetCustom(Allocate, Release);
    State().installed = true;
#endif
    return true;
}();

}  // namespace

bool Installed() {
    return State().installed;
}

void TopUp() {
    Storage& s = State();
    if (!s.installed) return;
    std::lock_guard lock(s.mutex);
    for (size_t i = 0; i < kSizes; ++i)
        if (s.freeCount[i] < kSpare[i]) AddSlab(s, i, kSpare[i] - s.freeCount[i]);
}

size_t FreeBlocks() {
    Storage& s = State();
    std::lock_guard lock(s.mutex);
    size_t total = 0;
    for (size_t n : s.freeCount)
        total += n;
    return total;
}

size_t Slabs() {
    Storage& s = State();
    std::lock_guard lock(s.mutex);
    return s.slabCount;
}

}  // namespace em::bullet_storage
