#pragma once
// Counts heap allocations by replacing the global operator new. Include it in exactly one
// source file of a benchmark program (each bench/*.cpp is its own program).
//
// Attribution: between StartRecordingSites() and StopRecordingSites() every counted allocation
// also records its call stack (into fixed storage: recording allocates nothing itself);
// PrintSites() then names the call sites, most frequent first, through addr2line. A bench
// records only when asked (game_bench: EM_ALLOC_SITES=1).

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace em::bench {
inline std::atomic<long long> allocations{0};
/// Heap allocations made through operator new since the program started.
inline long long Allocations() {
    return allocations.load(std::memory_order_relaxed);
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
}  // namespace em::bench

// noinline: once inlined into a caller, g++ pairs the malloc inside new with the free inside
// delete and warns of a mismatch that is not there.
[[gnu::noinline]] void* operator new(std::size_t size) {
    em::bench::CountAllocation(size);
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
