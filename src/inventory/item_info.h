#pragma once
// The record on every item object lying in the world: what picking it up adds.
#include <cstdint>
#include <string>

#include "platform/component.h"

class ItemInfo : public Component {
 public:
  COMPONENT_CLONE(ItemInfo)
  ItemInfo() = default;
  ItemInfo(std::string name, int32_t index) : itemName(std::move(name)), itemIndex(index) {}
  std::string itemName;
  int32_t itemIndex = 0;
  bool collected = false;
};
