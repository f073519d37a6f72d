#pragma once
// A loose item lying in the world as the save keeps it (ItemInfo, world/item_info.h, is the item):
// the kind it adds, how many it stands for, and whether it has been picked up already.
#include <cstdint>

class LooseItem {
 public:
  virtual int32_t itemKind() const = 0;   // the kind's code: the item template's place
  virtual int32_t itemStack() const = 0;  // 1, or a broken chest's whole stack
  virtual bool taken() const = 0;         // picked up (or cracked) and on its way out
  // A load sets how many a restored item stands for.
  virtual void RestoreStack(int32_t count) = 0;

 protected:
  ~LooseItem() = default;
};
