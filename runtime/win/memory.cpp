// The framework's memory comes from the process heap; a request that cannot
// be met is a fatal error naming its size.
#include <windows.h>
#include <cstdlib>
#include <new>
#include "runtime/win/framework.h"

namespace {
void* allocate(size_t n) {
    void* p = HeapAlloc(GetProcessHeap(), 0, n ? n : 1);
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

// An exception that nothing catches ends the process through std::terminate.
// The static C++ library's default handler there prints the exception's type
// name, demangled by a demangler of some 46 KB that this GUI program, which
// has no console to print to, never needs: it just aborts instead.
namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
} // namespace __gnu_cxx
