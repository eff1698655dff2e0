// Calls into the outside engine that survive either 32-bit calling
// convention.
//
// The engine's exports take their arguments the C way: the caller pops them.
// An engine built with callee-popped arguments (stdcall) pops them itself, and
// a plain call would then leave the stack pointer off by the arguments' size,
// corrupting the caller's frame. On i686 every call therefore keeps the stack
// pointer in a register that both conventions preserve and restores it after
// the call, whatever the callee did. Elsewhere there is one convention and the
// call is a plain one.
#pragma once
#include <bit>
#include <cstdint>
#include <type_traits>

namespace qv::wke::detail {

#if defined(__i386__)

// One argument as the 32-bit stack word the engine reads.
template <class T> inline uint32_t stackWord(T value) {
    static_assert(sizeof(T) <= 4, "engine arguments are single stack words");
    if constexpr (std::is_pointer_v<T>)
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(value));
    else if constexpr (std::is_floating_point_v<T>)
        return std::bit_cast<uint32_t>(value);
    else
        return static_cast<uint32_t>(value);
}

// Pushes count words (the first one last, so that it lies lowest), calls fn
// and puts the stack pointer back from ebx, which the callee preserves.
// Answers eax: every engine function answers nothing, a pointer or an integer.
inline uint32_t callWithWords(const void* fn, const uint32_t* words, uint32_t count) {
    uint32_t result;
    asm volatile("movl %%esp, %%ebx\n\t"
                 "1:\n\t"
                 "testl %%ecx, %%ecx\n\t"
                 "jz 2f\n\t"
                 "pushl -4(%%edx,%%ecx,4)\n\t"
                 "decl %%ecx\n\t"
                 "jmp 1b\n"
                 "2:\n\t"
                 "call *%%eax\n\t"
                 "movl %%ebx, %%esp"
                 : "=a"(result), "+c"(count), "+d"(words)
                 : "a"(fn)
                 : "ebx", "memory", "cc");
    return result;
}

template <class Ret, class... Params, class... Args>
Ret callEngine(Ret(__cdecl* fn)(Params...), Args... args) {
    static_assert(sizeof...(Params) == sizeof...(Args));
    const uint32_t words[sizeof...(Params) + 1] = {stackWord(static_cast<Params>(args))..., 0};
    const uint32_t r = callWithWords(reinterpret_cast<const void*>(fn), words, sizeof...(Params));
    if constexpr (std::is_void_v<Ret>)
        return;
    else if constexpr (std::is_pointer_v<Ret>)
        return reinterpret_cast<Ret>(static_cast<uintptr_t>(r));
    else
        return static_cast<Ret>(r);
}

#else

template <class Ret, class... Params, class... Args>
Ret callEngine(Ret (*fn)(Params...), Args... args) {
    return fn(static_cast<Params>(args)...);
}

#endif

} // namespace qv::wke::detail
