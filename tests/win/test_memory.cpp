/*
 * Replaces the global new and delete with process-heap routines. Every request goes through
 * allocate, which refuses sizes at or above failFrom and passes any failure to qv::OutOfMemory.
 * Every delete goes through release. While watch names a block, release keeps that block instead
 * of freeing it, counts each deletion, and at the first one copies up to 8192 of its leading
 * bytes. writtenAfterDeletion compares those bytes with the block, and unwatch frees the kept
 * block once.
 */
#include "tests/win/test_memory.h"
#include <windows.h>
#include <algorithm>
#include <cstring>
#include <new>
#include "runtime/win/framework.h"

namespace test_memory {

size_t failFrom = SIZE_MAX;

namespace {
const void* g_watched = nullptr;
int g_deletions = 0;
// The watched block as its first deletion left it (its first bytes).
unsigned char g_leftAs[8192];
size_t g_leftSize = 0;
} // namespace

void watch(const void* p) {
    // Ending the earlier watch first frees any block kept for it, so moving the watch to another
    // block does not leave the old one allocated.
    unwatch();
    g_watched = p;
    g_deletions = 0;
}

int deletions() {
    return g_deletions;
}

bool writtenAfterDeletion() {
    // Only the copied prefix is compared, so a write past the first 8192 bytes goes unseen. With a
    // zero-length copy, memcmp always reports equal.
    return g_watched && g_deletions > 0 && std::memcmp(g_leftAs, g_watched, g_leftSize) != 0;
}

void unwatch() {
    const void* p = g_watched;
    g_watched = nullptr;
    if (p && g_deletions > 0) HeapFree(GetProcessHeap(), 0, const_cast<void*>(p));
    g_deletions = 0;
}

} // namespace test_memory

namespace {
void* allocate(size_t n) {
    // A zero-byte request asks the heap for one byte, so it still gets a distinct block. With
    // failFrom at 0, every request fails, including size 0.
    void* p = n >= test_memory::failFrom ? nullptr : HeapAlloc(GetProcessHeap(), 0, n ? n : 1);
    if (!p) qv::OutOfMemory(n);
    return p;
}
void release(void* p) noexcept {
    if (!p) return;
    if (p == test_memory::g_watched) { // kept until the watch ends
        if (test_memory::g_deletions++ == 0) {
            const SIZE_T size = HeapSize(GetProcessHeap(), 0, p);
            // HeapSize answers (SIZE_T)-1 when it fails. Then nothing is copied, and
            // writtenAfterDeletion can never report a write.
            test_memory::g_leftSize = size == static_cast<SIZE_T>(-1)
                                          ? 0
                                          : std::min<size_t>(size, sizeof test_memory::g_leftAs);
            std::memcpy(test_memory::g_leftAs, p, test_memory::g_leftSize);
        }
        return;
    }
    HeapFree(GetProcessHeap(), 0, p);
}
} // namespace

void* operator new(size_t n) {
    return allocate(n);
}
void* operator new[](size_t n) {
    return allocate(n);
}
void* operator new(size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
    return allocate(n);
}
void operator delete(void* p) noexcept {
    release(p);
}
void operator delete[](void* p) noexcept {
    release(p);
}
void operator delete(void* p, size_t) noexcept {
    release(p);
}
void operator delete[](void* p, size_t) noexcept {
    release(p);
}
