#include "inventory/chest.h"

#include "core/controller.h"
#include "core/figure.h"
#include "core/layout.h"
#include "core/saved_game.h"
#include "inventory/item_drop.h"
#include "inventory/slot_drawing.h"
#include "platform/objects/engine.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"

static_assert(Chest::kSlots == kSavedChestSlots, "a chest text holds at most a chest's slots");

Chest* Chest::Open(const Controller& c) {
  const Figure* figure = c.figure();
  const Object* chest = figure ? figure->touchedChest() : nullptr;
  return chest ? chest->GetComponent<Chest>() : nullptr;
}

void Chest::LoadItemsOnInventory() {
  Controller* c = Controller::Of(engine());
  Object* panel = c ? c->chestInventory.get() : nullptr;
  if (!REQUIRE(panel)) return;
  for (size_t i = 0; i < layout::chest_panel::kSlots && i < size(); ++i) {
    DrawSlotOnButton(*c, *this, static_cast<int32_t>(i), invIndex[i], panel->child(i));
  }
}

void Chest::RefreshItem(int32_t invNum, int32_t index) {
  Controller* c = Controller::Of(engine());
  const Chest* chest = c ? Open(*c) : nullptr;
  if (!chest || invNum < 0 || static_cast<size_t>(invNum) >= c->cheButtons.size()) return;
  DrawSlotOnButton(*c, *chest, invNum, index, c->cheButtons[static_cast<size_t>(invNum)].get());
}

void Chest::DropItems() {
  Controller* c = Controller::Of(engine());
  if (!REQUIRE(c)) return;
  const Vec3 at = object().position();
  // One loose item per stack, standing for all of it: a stack of thousands is one body, not
  // thousands at one point. A slot of an unknown item (a damaged save) throws nothing.
  for (size_t i = 0; i < size(); ++i) {
    if (invSize[i] > 0) DropItemAt(engine(), *c, invIndex[i], at, true, invSize[i]);
  }
}
