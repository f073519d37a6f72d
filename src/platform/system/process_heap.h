#pragma once
// The process heap, set up before anything large is allocated.
//
// Loading a large world touches tens of megabytes of fresh heap, and with 4 KiB pages every first
// touch is a page fault: for a 20,000-block save that was some 7,000 faults, a third of the whole
// process's time. On Linux with glibc, PrepareProcessHeap grows the heap once by a reserve and
// asks the kernel to back it with transparent huge pages (2 MiB: one fault instead of 512). Blocks
// up to 32 MiB come from that heap instead of mappings of their own, and the heap is not trimmed
// below the reserve, so a world freed and loaded again reuses it. Elsewhere (other C libraries,
// sanitizer builds, the browser) it does nothing.
//
// It only advises: where the kernel has huge pages switched off, or none free, the heap is an
// ordinary one. Memory is committed only as it is touched (in 2 MiB steps inside the reserve).

// Returns whether the reserve was set up.
bool PrepareProcessHeap();

// Whether a process may end without freeing what it allocated: not under a sanitizer, whose leak
// check would report every object left, nor where the platform ends the app itself (a browser
// page, a phone's app, whose main may return into the system).
bool ExitMayLeaveHeap();
