#pragma once
// The slot record shared by the inventory, chests and the drag record: three parallel arrays.
// A free slot holds (empty name, 0, 0) and is recognised by its empty name alone.
#include <cstdint>
#include <string>
#include <vector>

struct SlotArrays {
  explicit SlotArrays(size_t count = 0) : invName(count), invSize(count, 0), invIndex(count, 0) {}
  std::vector<std::string> invName;
  std::vector<int32_t> invSize;
  std::vector<int32_t> invIndex;

  size_t size() const { return invName.size(); }
  bool IsFree(size_t slot) const { return invName[slot].empty(); }
  void Clear(size_t slot) {
    invName[slot].clear();
    invSize[slot] = 0;
    invIndex[slot] = 0;
  }
  void Set(size_t slot, std::string name, int32_t size, int32_t index) {
    invName[slot] = std::move(name);
    invSize[slot] = size;
    invIndex[slot] = index;
  }
};

// Whether `add` more items fit on a stack of `size` without passing the largest count. An
// addition that does not fit is refused like a full slot: the items stay where they were.
inline bool StackFits(int32_t size, int32_t add) {
  return add >= 0 && size >= 0 && size <= INT32_MAX - add;
}

// Stacks have no limit and grow by 32-bit addition; the sum wraps as two's complement would,
// without the undefined behaviour of a signed overflow.
inline int32_t AddStack(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t SubStack(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}
