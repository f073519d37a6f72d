#pragma once
// A chest block's own 22 slots (the same slot record as the inventory), drawn onto the chest panel
// while the player has it open, and thrown into the world when the chest is broken.
#include <cstdint>

#include "core/slot_arrays.h"
#include "platform/objects/component.h"

class Controller;

class Chest : public Component, public SlotArrays {
 public:
  COMPONENT_CLONE(Chest)
  static constexpr size_t kSlots = 22;
  Chest() : SlotArrays(kSlots) {}

  int32_t index = 0;  // carried with the record; nothing reads it

  // The chest the controller's player figure stands at; none when it stands at none.
  static Chest* Open(const Controller& c);

  // Draws this chest's slots onto the chest panel's slot buttons.
  void LoadItemsOnInventory();
  // Redraws one slot of the open chest (the one the player touches) onto its button.
  void RefreshItem(int32_t invNum, int32_t index);
  // Throws every stored stack into the world as one loose item standing for the whole stack, each
  // with its own push; the slots are left as they are.
  void DropItems();
};
