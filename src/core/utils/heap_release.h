#pragma once

// Hands memory the allocator keeps after large frees (a catalog answer, a replaced catalog) back to
// the system, in every thread's arena. Takes a few milliseconds: call it off the UI thread.
void releaseFreedHeap();
