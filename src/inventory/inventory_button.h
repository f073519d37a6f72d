#pragma once
// The record on each inventory slot button: which slot it shows, and whether it is on the short
// bar (tapping it selects its slot).
#include <cstdint>

#include "platform/objects/component.h"

class InventoryButton : public Component {
 public:
  COMPONENT_CLONE(InventoryButton)
  InventoryButton() = default;
  InventoryButton(bool shortBar, int32_t slot) : shortInv(shortBar), index(slot) {}
  bool shortInv = false;
  int32_t index = 0;
};
