#pragma once
// A chest block's own 22 slots (the same slot record as the inventory).
#include "inventory/slot_arrays.h"
#include "platform/component.h"

class Chest : public Component, public SlotArrays {
 public:
  COMPONENT_CLONE(Chest)
  static constexpr size_t kSlots = 22;
  Chest() : SlotArrays(kSlots) {}
};
