// The Windows tests' memory routines: like the product's, from the process
// heap with a failed request routed to the framework, and for the tests a
// size from which requests fail, and a watch on one block's deletions.
#pragma once
#include <cstddef>
#include <cstdint>

namespace test_memory {

// Requests of this many bytes or more fail (SIZE_MAX: none does).
extern size_t failFrom;

// Counts the deletions of the block at `p` from now on. The block is kept
// while it is watched, so that a second deletion finds it as the first left
// it and its place is not taken by another allocation meanwhile.
void watch(const void* p);
// The deletions of the watched block so far.
int deletions();
// Whether the watched block was written to after its first deletion.
bool writtenAfterDeletion();
// Ends the watch; a deleted block is freed now.
void unwatch();

} // namespace test_memory
