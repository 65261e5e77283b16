#pragma once

// Hands memory the allocator keeps after large frees (a catalog answer, a replaced catalog) back to
// the system, in every thread's arena. Takes a few milliseconds: call it off the UI thread.
void releaseFreedHeap();

#include <cstddef>

// Asks for large pages under a big buffer that is about to be filled once (a parsed answer's
// tables): the first touch of each small page is what makes a large parse slow. Only the part
// made of whole large pages is advised; a no-op where the system has no such advice.
void adviseLargePages(void *start, std::size_t bytes);
