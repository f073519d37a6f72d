#include <string>

#include "core/controller.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "inventory/chest_inventory_button.h"
#include "inventory/inventory.h"
#include "inventory/inventory_button.h"
#include "inventory/inventory_mover.h"
#include "inventory/mover_inventory.h"
#include "platform/object.h"
#include "platform/rect_transform.h"
#include "platform/require.h"
#include "platform/sprite_renderer.h"

namespace {

// The slot a button shows, when the button carries its record and the slot exists in `slots`.
template <class ButtonRecord>
bool SlotOf(const Object* button, const SlotArrays* slots, size_t& slot) {
  const auto* record = button ? button->GetComponent<ButtonRecord>() : nullptr;
  if (!record || !slots || record->index < 0) return false;
  slot = static_cast<size_t>(record->index);
  return slot < slots->size();
}

// Moves a stack from slot s of `from` onto slot d of `to`: the same name merges into d (s is
// freed), anything else swaps, d taking the carried stack. The carried stack is the drag record's
// copy of s, so a merge adds the amount picked up.
void MergeOrSwap(SlotArrays& from, size_t s, SlotArrays& to, size_t d, const std::string& name,
                 int32_t size, int32_t index) {
  if (from.invName[s] == to.invName[d]) {
    from.Clear(s);
    to.invSize[d] = AddStack(to.invSize[d], size);
  } else {
    from.Set(s, to.invName[d], to.invSize[d], to.invIndex[d]);
    to.Set(d, name, size, index);
  }
}

int32_t Int(size_t slot) {
  return static_cast<int32_t>(slot);
}

}  // namespace

void TouchControl::PickItemFromButton(Object* button, const Pointer& pointer) {
  InventoryMover* record = mover();
  if (!button || !record) return;
  const SlotArrays* slots = nullptr;
  size_t s = 0;
  bool found = false;
  if (button->tag == "invButton") {
    slots = inventory();
    found = SlotOf<InventoryButton>(button, slots, s);
  } else if (button->tag == "cheButton") {
    slots = OpenChest();
    found = SlotOf<ChestInventoryButton>(button, slots, s);
  } else {
    return;
  }
  // Remembered even for a free slot: releasing on the same short-bar button selects it.
  record->invObj = button;
  if (!found || slots->invSize[s] == 0) return;
  record->invName = slots->invName[s];
  record->invSize = slots->invSize[s];
  record->invIndex = slots->invIndex[s];

  Controller* c = controller();
  Object* icon = c ? c->moverInventory.get() : nullptr;
  Object* items = c ? c->itemsOri.get() : nullptr;
  if (!REQUIRE(icon && items)) return;
  Object* templ =
      record->invIndex >= 0 ? items->child(static_cast<size_t>(record->invIndex)) : nullptr;
  auto* art = templ ? templ->GetComponent<SpriteRenderer>() : nullptr;
  auto* iconArt = icon->GetComponent<SpriteRenderer>();
  if (art && iconArt) iconArt->SetSprite(art->sprite());
  if (auto* follower = icon->GetComponent<MoverInventory>()) {
    if (pointer.touch) {
      follower->FollowTouch(*pointer.touch, pointer.screen);
    } else {
      follower->FollowMouse(pointer.screen);
    }
  }
  icon->SetActive(true);
}

void TouchControl::DropItemOnButton(Object* button) {
  InventoryMover* record = mover();
  Inventory* inv = inventory();
  if (!button || !record || !inv) return;
  Object* source = record->invObj.get();
  // Copies: the record is read after the slots have changed.
  const std::string name = record->invName;
  const int32_t size = record->invSize;
  const int32_t index = record->invIndex;
  size_t s = 0, d = 0;

  if (button->tag == "invButton") {
    if (!SlotOf<InventoryButton>(button, inv, d)) return;
    if (source == button) {
      // A tap on a short-bar slot selects it; the frame is a sibling of the bar's buttons, so the
      // button's layout placed on the frame puts the frame over it.
      if (!button->GetComponent<InventoryButton>()->shortInv) return;
      Controller* c = controller();
      Object* frame = c ? c->shortInvFrame.get() : nullptr;
      auto* frameRect = frame ? frame->GetComponent<RectTransform>() : nullptr;
      if (auto* rect = button->GetComponent<RectTransform>(); REQUIRE(frameRect && rect)) {
        frameRect->anchorMin = rect->anchorMin;
        frameRect->anchorMax = rect->anchorMax;
        frameRect->pivot = rect->pivot;
        frameRect->offset = rect->offset;
      }
      Controller::globalInvSelect = Int(d);
      inv->SetSelectedForButtonUI();
      return;
    }
    if (size < 1) return;
    if (source && source->tag == "invButton") {
      if (SlotOf<InventoryButton>(source, inv, s)) {
        MergeOrSwap(*inv, s, *inv, d, name, size, index);
        inv->RefreshItem(Int(s), inv->invIndex[s]);
        inv->RefreshItem(Int(d), inv->invIndex[d]);
      }
    } else if (source && source->tag == "cheButton") {
      Chest* chest = OpenChest();
      if (SlotOf<ChestInventoryButton>(source, chest, s)) {
        MergeOrSwap(*chest, s, *inv, d, name, size, index);
        chest->RefreshItem(Int(s), chest->invIndex[s]);
        inv->RefreshItem(Int(d), inv->invIndex[d]);
      }
    }
    inv->SetSelectedForButtonUI();
    return;
  }

  if (button->tag == "cheButton") {
    Chest* chest = OpenChest();
    if (!SlotOf<ChestInventoryButton>(button, chest, d)) return;
    if (size < 1) return;
    if (source && source->tag == "invButton") {
      if (SlotOf<InventoryButton>(source, inv, s)) {
        MergeOrSwap(*inv, s, *chest, d, name, size, index);
        inv->RefreshItem(Int(s), inv->invIndex[s]);
        chest->RefreshItem(Int(d), chest->invIndex[d]);
      }
    } else if (source && source->tag == "cheButton") {
      if (SlotOf<ChestInventoryButton>(source, chest, s)) {
        // Released where it was picked up: nothing moves (a merge with itself would free it).
        if (source != button) MergeOrSwap(*chest, s, *chest, d, name, size, index);
        chest->RefreshItem(Int(s), chest->invIndex[s]);
        chest->RefreshItem(Int(d), chest->invIndex[d]);
      }
    }
    inv->SetSelectedForButtonUI();
  }
}

void TouchControl::ClearMover() {
  if (InventoryMover* record = mover()) {
    record->invSize = 0;
    record->invObj = ObjRef();
  }
}
