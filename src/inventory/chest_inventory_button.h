#pragma once
// The record on each chest slot button: which slot of the open chest it shows.
#include <cstdint>

#include "platform/objects/component.h"

class ChestInventoryButton : public Component {
 public:
  COMPONENT_CLONE(ChestInventoryButton)
  ChestInventoryButton() = default;
  explicit ChestInventoryButton(int32_t slot) : index(slot) {}
  int32_t index = 0;
};
