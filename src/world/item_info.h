#pragma once
// The record on every item object lying in the world: what picking it up adds.
#include <cstdint>
#include <string>

#include "core/loose_item.h"
#include "platform/objects/component.h"

class ItemInfo : public Component, public LooseItem {
 public:
  COMPONENT_CLONE(ItemInfo)
  ItemInfo() = default;
  ItemInfo(std::string name, int32_t index) : itemName(std::move(name)), itemIndex(index) {}
  std::string itemName;
  int32_t itemIndex = 0;
  bool collected = false;
  // How many items this object stands for: 1 for a drop, a whole stack for what a broken chest
  // held (one body per stack, not per item). Picking it up takes what fits; the rest stays here.
  int32_t itemCount = 1;

  int32_t itemKind() const override { return itemIndex; }
  int32_t itemStack() const override { return itemCount; }
  bool taken() const override { return collected; }
  void RestoreStack(int32_t count) override { itemCount = count; }
};
