#pragma once
// The player's inventory as the hub sees it (Inventory, inventory/inventory.h, is it): its slot
// record, which the save writes and the load fills, and the redraw of the buttons that the selected
// slot decides once a load has filled it.
#include "core/slot_arrays.h"

class PlayerItems : public SlotArrays {
 public:
  using SlotArrays::SlotArrays;
  // Shows the eat button when the selected slot holds food, else hides it.
  virtual void SetSelectedForButtonUI() = 0;

 protected:
  ~PlayerItems() = default;
};
