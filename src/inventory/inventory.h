#pragma once
// The player's 29 slots: 0-5 the short bar, 7-27 the long inventory page's grid, 6 and 28 the
// page's row under the grid.
#include <cstdint>
#include <string>
#include <vector>

#include "core/player_items.h"
#include "platform/objects/component.h"
#include "platform/objects/object.h"

class Controller;

class Inventory : public Behaviour, public PlayerItems {
 public:
  COMPONENT_CLONE(Inventory)
  static constexpr size_t kSlots = 29;
  Inventory() : PlayerItems(kSlots) {}
  // The inventory of the controller's player figure; none when either is missing.
  static Inventory* Of(const Controller& c);

  // invName, invSize, invIndex: the slot arrays (SlotArrays).
  ObjRef globalMover;  // the drag record's object

  // The names that the eat button accepts.
  static bool IsFood(const std::string& name);

  void Awake() override;

  // Stores all `size` items in one slot: the first stack of `name` that stays within the largest
  // count, else the first free slot. False, and nothing changed, when neither exists (or for no
  // name, or fewer than one item).
  bool InputItemInInventory(const std::string& name, int32_t size, int32_t index);
  // Stores as many of `size` items as fit and returns how many: all of them as
  // InputItemInInventory would, else the stacks of `name` filled up to the largest count.
  int32_t InputItemsThatFit(const std::string& name, int32_t size, int32_t index);
  int32_t CountSingleItem(const std::string& nam) const;
  int32_t CheckCraftItemsInInventory(const std::vector<std::string>& itemsName,
                                     const std::vector<int32_t>& sizes) const;
  bool MinusItemInInventory(int32_t sizeMinus);
  void MinusItemsInInventory(const std::vector<std::string>& itemsName,
                             const std::vector<int32_t>& sizes, bool loadCrafting);
  void SetSelectedForButtonUI() override;
  void DropItem();
  void LoadItemsOnInventory();
  void RefreshItem(int32_t invNum, int32_t index);
  // Redraw the crafting panel's recipes, and the furnace panel's recipes and coal count.
  void LoadCraftingItems();
  void LoadFurnaceItems();

 private:
  Controller* controller() const;
  Inventory* PlayerInventory() const;
  void DrawSlot(int32_t slot, int32_t index, Object* button) const;
  Object* DrawRecipes(Object* panel) const;
};
