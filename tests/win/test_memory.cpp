#include "tests/win/test_memory.h"
#include <windows.h>
#include <new>
#include "runtime/win/framework.h"

namespace test_memory {

size_t failFrom = SIZE_MAX;

} // namespace test_memory

namespace {
void* allocate(size_t n) {
    void* p = n >= test_memory::failFrom ? nullptr : HeapAlloc(GetProcessHeap(), 0, n ? n : 1);
    if (!p) qv::OutOfMemory(n);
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
