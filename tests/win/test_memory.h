// The Windows tests' memory routines: like the product's, from the process
// heap with a failed request routed to the framework, and for the tests a
// size from which requests fail.
#pragma once
#include <cstddef>
#include <cstdint>

namespace test_memory {

// Requests of this many bytes or more fail (SIZE_MAX: none does).
extern size_t failFrom;

} // namespace test_memory
