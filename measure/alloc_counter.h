#pragma once
// Heap allocations of a program, for the allocation test and the benchmarks: how many were made
// through operator new (counted by the replacement in counting_new.h, which exactly one source
// file of a program includes), and where they came from.
//
// Attribution: between StartRecordingSites() and StopRecordingSites() every counted allocation
// also records its call stack (into fixed storage: recording allocates nothing itself);
// PrintSites() then names the call sites, most frequent first, through addr2line. A program
// records only when asked (game_bench: EM_ALLOC_SITES=1; the level test when its figure is off).
//
// Under the address sanitizer operator new stays the sanitizer's own (it pairs every new with
// its delete, the nothrow and array forms included): nothing is counted there (kCounting).

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/physics/bullet_storage.h"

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

namespace em::measure {

/// Whether operator new is counted in this build (not under the address sanitizer).
constexpr bool kCounting = EM_COUNT_ALLOCATIONS != 0;

inline std::atomic<long long> allocations{0};
/// Heap allocations made through operator new since the program started.
inline long long Allocations() {
    return allocations.load(std::memory_order_relaxed);
}

/// Whether the allocation figures of the game's own storage mean anything in this build: under
/// the address sanitizer its recycling pools are off and every frame's storage is fresh.
inline bool PooledBuild() {
    return kCounting && bullet_storage::Installed();
}

namespace sites {
constexpr int kDepth = 24;
constexpr int kMax = 2048;
struct Site {
    void* frames[kDepth];
    int depth;
    long long count;
    size_t bytes;
    long long pending;  // recorded since the last Commit or Discard
    size_t pendingBytes;
};
inline Site table[kMax];
inline int used = 0;
inline long long dropped = 0;
inline std::atomic<bool> recording{false};
inline thread_local bool inside = false;

[[gnu::noinline]] inline void Record(size_t size) {
    if (inside) return;
    inside = true;
    void* frames[kDepth];
    const int depth = backtrace(frames, kDepth);
    int i = 0;
    for (; i < used; ++i)
        if (table[i].depth == depth &&
            std::memcmp(table[i].frames, frames, sizeof(void*) * static_cast<size_t>(depth)) == 0)
            break;
    if (i == used) {
        if (used == kMax) {
            ++dropped;
            inside = false;
            return;
        }
        std::memcpy(table[i].frames, frames, sizeof(frames));
        table[i].depth = depth;
        table[i].count = table[i].pending = 0;
        table[i].bytes = table[i].pendingBytes = 0;
        ++used;
    }
    ++table[i].pending;
    table[i].pendingBytes += size;
    inside = false;
}
}  // namespace sites

/// Counts one allocation of `size` bytes (operator new, and allocators that bypass it such as
/// Bullet's hook).
[[gnu::noinline]] inline void CountAllocation(size_t size = 0) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (sites::recording.load(std::memory_order_relaxed)) sites::Record(size);
    // Keeps this frame on the stack (no tail call into Record), so the printed stacks can skip
    // exactly Record, this function and operator new.
    asm volatile("" ::: "memory");
}

inline void StartRecordingSites() {
    void* warm[1];
    backtrace(warm, 1);  // the first call loads the unwinder, which allocates
    sites::recording = true;
}
inline void StopRecordingSites() {
    sites::recording = false;
}
/// Forgets every recorded stack (to print the sites of one part of a program on their own).
inline void ClearSites() {
    sites::used = 0;
    sites::dropped = 0;
}
/// Keeps (or, `keep` false, forgets) what was recorded since the last call: a frame that turned
/// out not to count is forgotten.
inline void CommitSites(bool keep) {
    for (int i = 0; i < sites::used; ++i) {
        sites::Site& s = sites::table[i];
        if (keep) {
            s.count += s.pending;
            s.bytes += s.pendingBytes;
        }
        s.pending = 0;
        s.pendingBytes = 0;
    }
}

/// Prints the recorded call stacks, most allocations first: `top` of them, each with its count,
/// bytes and up to `frames` named frames (skipping the counter's own).
inline void PrintSites(int top = 25, int frames = 14) {
    StopRecordingSites();
    CommitSites(true);
    using sites::table;
    sites::Site* order[sites::kMax];
    for (int i = 0; i < sites::used; ++i)
        order[i] = &table[i];
    std::sort(order, order + sites::used,
              [](const sites::Site* a, const sites::Site* b) { return a->count > b->count; });
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return;
    std::printf("allocation sites: %d stacks (%lld not kept)\n", sites::used, sites::dropped);
    for (int i = 0; i < std::min(top, sites::used) && order[i]->count > 0; ++i) {
        const sites::Site& s = *order[i];
        std::printf("-- %lld allocations, %zu bytes\n", s.count, s.bytes);
        char cmd[8192];
        int len = std::snprintf(cmd, sizeof(cmd), "addr2line -C -f -i -p -e %s", exe);
        // Frames 0-2 are Record, CountAllocation and operator new.
        for (int f = 3; f < std::min(s.depth, 3 + frames) && len < 7900; ++f) {
            // Return addresses point past the call; one byte back names the calling line.
            Dl_info info;
            uintptr_t addr = reinterpret_cast<uintptr_t>(s.frames[f]) - 1;
            if (dladdr(s.frames[f], &info) && info.dli_fbase &&
                std::strstr(info.dli_fname ? info.dli_fname : "", ".so") == nullptr)
                addr -= reinterpret_cast<uintptr_t>(info.dli_fbase);
            len += std::snprintf(cmd + len, sizeof(cmd) - static_cast<size_t>(len), " 0x%lx",
                                 static_cast<unsigned long>(addr));
        }
        if (FILE* p = popen(cmd, "r")) {
            char line[1024];
            while (std::fgets(line, sizeof(line), p))
                std::printf("   %s", line);
            pclose(p);
        }
    }
}

}  // namespace em::measure
