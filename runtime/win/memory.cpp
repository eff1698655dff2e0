// The framework's memory comes from the process heap; a request that cannot
// be met is a fatal error naming its size.
#include <windows.h>
#include <cstdio>
#include <new>
#include "runtime/win/framework.h"

namespace {
[[noreturn]] void outOfMemory(size_t n) {
    char text[64];
    std::snprintf(text, sizeof text, "分配 %lu 字节内存失败!", static_cast<unsigned long>(n));
    qv::FatalRunTimeError(text, 0);
}
void* allocate(size_t n) {
    void* p = HeapAlloc(GetProcessHeap(), 0, n ? n : 1);
    if (!p) outOfMemory(n);
    return p;
}
void release(void* p) noexcept {
    if (p) HeapFree(GetProcessHeap(), 0, p);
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
