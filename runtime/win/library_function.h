// A function of a system library that the program loads by name on first use
// instead of importing it, so that a run that never needs it never loads the
// library. Callers keep the answer in a function-local static.
//
//   static auto blend = libraryFunction<AlphaBlendFn>("msimg32.dll", "AlphaBlend");
#pragma once
#include <windows.h>

namespace qv {

// The function `name` of a loaded library; null when either is missing.
template <class Fn> Fn libraryFunction(HMODULE library, const char* name) {
    return library ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)))
                   : nullptr;
}

// The same, loading the library by name first (it stays loaded).
template <class Fn> Fn libraryFunction(const char* library, const char* name) {
    return libraryFunction<Fn>(LoadLibraryA(library), name);
}

} // namespace qv
