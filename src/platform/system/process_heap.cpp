#include "platform/system/process_heap.h"

#include <cstddef>
#include <cstdint>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define BLOCKYARD_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BLOCKYARD_SANITIZED_HEAP 1
#endif

bool ExitMayLeaveHeap() {
#if defined(BLOCKYARD_SANITIZED_HEAP) || defined(__EMSCRIPTEN__) || defined(__ANDROID__) || \
    defined(__APPLE__)
  return false;
#else
  return true;
#endif
}

#if defined(__linux__) && defined(__GLIBC__) && !defined(BLOCKYARD_SANITIZED_HEAP)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>

bool PrepareProcessHeap() {
  // Room for the largest world a save may hold (some 100 MiB for 105,000 records and 20,000
  // items): past the reserve the heap grows in 4 KiB pages, a fault each.
  constexpr size_t kReserve = size_t{256} << 20;
  constexpr size_t kLargestFromHeap = size_t{32} << 20;  // glibc's upper limit for the threshold
  constexpr uintptr_t kHugePage = uintptr_t{2} << 20;
  constexpr size_t kDefaultTopPad = size_t{128} << 10;
  if (mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestFromHeap)) != 1) return false;
  // No fast bins: a freed chunk joins its free neighbours at once (the per-thread cache still
  // serves small, short-lived blocks). Objects and their components are small enough for fast
  // bins, which would keep the tens of thousands a scene change frees apart until one later
  // request joins them all in a single frame (6 to 9 ms after leaving a 50,000-block world).
  mallopt(M_MXFAST, 0);
  // Freeing never hands the reserve back (glibc trims once this much lies free at the top).
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * kReserve));
  // The next growth of the heap takes the whole reserve at once: one mapping to advise.
  mallopt(M_TOP_PAD, static_cast<int>(kReserve));
  auto* const before = static_cast<char*>(sbrk(0));
  void* const grow = std::malloc(size_t{1} << 20);
  auto* const after = static_cast<char*>(sbrk(0));
  mallopt(M_TOP_PAD, static_cast<int>(kDefaultTopPad));
  const auto from = (reinterpret_cast<uintptr_t>(before) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = reinterpret_cast<uintptr_t>(after) & ~(kHugePage - 1);
  const bool advised =
      grow != nullptr && before != reinterpret_cast<char*>(-1) && to > from &&
      madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE) == 0;  // NOLINT
  std::free(grow);
  return advised;
}

#else

bool PrepareProcessHeap() {
  return false;
}

#endif
