#include <string>
#include <utility>

#include "core/controller.h"
#include "core/first_game_hints.h"
#include "core/layout.h"
#include "editing/touch_control.h"
#include "inventory/chest.h"
#include "inventory/chest_inventory_button.h"
#include "inventory/inventory.h"
#include "inventory/inventory_button.h"
#include "inventory/inventory_mover.h"
#include "inventory/mover_inventory.h"
#include "platform/objects/object.h"
#include "platform/objects/require.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/rect_transform.h"

namespace {

// The slot a button shows, when the button carries its record and the slot exists in `slots`.
template <class ButtonRecord>
bool SlotOf(const Object* button, const SlotArrays* slots, size_t& slot) {
  const auto* record = button ? button->GetComponent<ButtonRecord>() : nullptr;
  if (!record || !slots || record->index < 0) return false;
  slot = static_cast<size_t>(record->index);
  return slot < slots->size();
}

// Moves the stack in slot s of `from` onto slot d of `to`: the same name merges into d (s is
// freed), anything else swaps. A merge past the largest count is refused like a full slot: both
// stacks stay where they are.
void MergeOrSwap(SlotArrays& from, size_t s, SlotArrays& to, size_t d) {
  if (&from == &to && s == d) return;  // onto itself: a merge would free it
  if (from.invName[s] == to.invName[d]) {
    if (!StackFits(to.invSize[d], from.invSize[s])) return;
    to.invSize[d] += from.invSize[s];
    from.Clear(s);
  } else {
    std::swap(from.invName[s], to.invName[d]);
    std::swap(from.invSize[s], to.invSize[d]);
    std::swap(from.invIndex[s], to.invIndex[d]);
  }
}

int32_t Int(size_t slot) {
  return static_cast<int32_t>(slot);
}

}  // namespace

void TouchControl::RefreshSource(const Carried& from, Inventory& inv) {
  if (from.chest) {
    from.chest->RefreshItem(Int(from.slot), from.chest->invIndex[from.slot]);
  } else {
    inv.RefreshItem(Int(from.slot), inv.invIndex[from.slot]);
  }
}

TouchControl::Carried TouchControl::CarriedStack() const {
  const InventoryMover* record = mover();
  if (!record || record->invSize < 1) return {};
  const Object* source = record->invObj.get();
  if (!source) return {};
  Carried from;
  if (source->tag == "invButton") {
    from.slots = inventory();
    if (!SlotOf<InventoryButton>(source, from.slots, from.slot)) return {};
  } else if (source->tag == "cheButton") {
    // Only from the chest the drag started at, while the player still touches it.
    Chest* chest = OpenChest();
    if (!chest || !record->invChest || chest->gameObject() != record->invChest.get()) return {};
    from.slots = chest;
    from.chest = chest;
    if (!SlotOf<ChestInventoryButton>(source, from.slots, from.slot)) return {};
  } else {
    return {};
  }
  // The slot must still hold the item picked up; its size is whatever it holds now.
  if (from.slots->invName[from.slot] != record->invName || from.slots->invSize[from.slot] < 1)
    return {};
  return from;
}

void TouchControl::FollowDragSource() {
  InventoryMover* record = mover();
  if (!record || record->invSize < 1) return;
  if (const Carried from = CarriedStack()) {
    record->invSize = from.slots->invSize[from.slot];
    record->invIndex = from.slots->invIndex[from.slot];
    return;
  }
  // Nothing is carried any more; the source button stays remembered until the release, as for a
  // press on a free slot.
  record->invSize = 0;
  Controller* c = controller();
  if (Object* icon = c ? c->moverInventory.get() : nullptr; icon && icon->activeSelf())
    icon->SetActive(false);
}

void TouchControl::PickItemFromButton(Object* button, const Pointer& pointer) {
  InventoryMover* record = mover();
  if (!button || !record) return;
  const SlotArrays* slots = nullptr;
  Chest* chest = nullptr;
  size_t s = 0;
  bool found = false;
  if (button->tag == "invButton") {
    slots = inventory();
    found = SlotOf<InventoryButton>(button, slots, s);
  } else if (button->tag == "cheButton") {
    chest = OpenChest();
    slots = chest;
    found = SlotOf<ChestInventoryButton>(button, slots, s);
  } else {
    return;
  }
  // Remembered even for a free slot: releasing on the same short-bar button selects it.
  record->invObj = button;
  record->invChest = chest ? chest->gameObject() : nullptr;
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
  const Object* source = record->invObj.get();
  size_t d = 0;

  if (button->tag == "invButton") {
    if (!SlotOf<InventoryButton>(button, inv, d)) return;
    if (source == button) {
      SelectSlot(*button);  // a tap on a short-bar slot
      return;
    }
    const Carried from = CarriedStack();
    if (!from) return;
    MergeOrSwap(*from.slots, from.slot, *inv, d);
    RefreshSource(from, *inv);
    inv->RefreshItem(Int(d), inv->invIndex[d]);
    inv->SetSelectedForButtonUI();
    if (d < layout::short_bar::kSlots && !inv->invName[d].empty())
      FirstGameHints::Done(engine(), HintStep::DragToBar);
    return;
  }

  if (button->tag == "cheButton") {
    Chest* chest = OpenChest();
    if (!SlotOf<ChestInventoryButton>(button, chest, d)) return;
    const Carried from = CarriedStack();
    if (!from) return;
    // Released where it was picked up: nothing moves.
    if (source != button) MergeOrSwap(*from.slots, from.slot, *chest, d);
    RefreshSource(from, *inv);
    chest->RefreshItem(Int(d), chest->invIndex[d]);
    inv->SetSelectedForButtonUI();
  }
}

void TouchControl::SelectSlot(Object& button) {
  Inventory* inv = inventory();
  size_t d = 0;
  if (!inv || !SlotOf<InventoryButton>(&button, inv, d)) return;
  if (!button.GetComponent<InventoryButton>()->shortInv) return;
  // The frame is a sibling of the bar's buttons, so the button's layout placed on the frame puts
  // the frame over it.
  Controller* c = controller();
  Object* frame = c ? c->shortInvFrame.get() : nullptr;
  auto* frameRect = frame ? frame->GetComponent<RectTransform>() : nullptr;
  if (auto* rect = button.GetComponent<RectTransform>(); REQUIRE(frameRect && rect)) {
    frameRect->anchorMin = rect->anchorMin;
    frameRect->anchorMax = rect->anchorMax;
    frameRect->pivot = rect->pivot;
    frameRect->offset = rect->offset;
    if (rect->narrow) {  // the frame keeps its own size on the narrow canvas too
      RectTransform::Placement over = *rect->narrow;
      over.size = frameRect->narrow ? frameRect->narrow->size : frameRect->size;
      frameRect->narrow = over;
    }
  }
  if (c) c->state().globalInvSelect = Int(d);
  inv->SetSelectedForButtonUI();
}

void TouchControl::ClearMover() {
  if (InventoryMover* record = mover()) {
    record->invSize = 0;
    record->invObj = ObjRef();
    record->invChest = ObjRef();
  }
}
