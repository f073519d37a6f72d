/*
 * Changes the player's item slots and draws them: stacks are stored, counted, used up by recipes
 * and thrown into the world. A slot is one position shared by invName, invSize and invIndex, and
 * after changing a single slot the methods call RefreshItem to redraw its button. Storing,
 * counting and MinusItemsInInventory work on this object's own slots, while drawing, dropping and
 * the eat button look up the inventory of the controller's player figure. The selected slot is
 * read from globalInvSelect in the controller's state. CheckCraftItemsInInventory only counts and
 * MinusItemsInInventory takes without checking, so the count has to come first.
 */
#include "inventory/inventory.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "core/controller.h"
#include "core/kinds.h"
#include "core/layout.h"
#include "inventory/craft_inventory_info.h"
#include "inventory/food.h"
#include "inventory/slot_drawing.h"
#include "platform/objects/engine.h"
#include "platform/objects/require.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "platform/store/number_text.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "world/egg.h"

namespace {

struct StartingStack {
  size_t slot;
  Kind kind;
  int32_t size;
};
// Slots 7 to 19 lie on the long page, so a new game puts nothing on the short bar. The array
// length must match the rows: a spare entry would be zero-filled and make Awake write to slot 0.
constexpr std::array<StartingStack, 13> kStartingInventory = {{
    {7, Kind::CraftingTable, 1},
    {8, Kind::Grass, 30},
    {9, Kind::Flower1, 3},
    {10, Kind::Flower2, 3},
    {11, Kind::Flower3, 3},
    {12, Kind::Mushroom, 1},
    {13, Kind::Lava, 2},
    {14, Kind::Water, 2},
    {15, Kind::Wheat, 1},
    {16, Kind::Carrot, 1},
    {17, Kind::Melon, 1},
    {18, Kind::Egg, 10},
    {19, Kind::TreeBranch, 1},
}};

}  // namespace

bool Inventory::IsFood(const std::string& name) {
  return IsFoodName(name);
}

Inventory* Inventory::Of(const Controller& c) {
  const Object* p = c.player.get();
  return p ? p->GetComponent<Inventory>() : nullptr;
}

Controller* Inventory::controller() const {
  return Controller::Of(engine());
}

// Can be another object than this one, or none while the controller or its player figure is
// missing, so callers test the result.
Inventory* Inventory::PlayerInventory() const {
  Controller* c = controller();
  return c ? Of(*c) : nullptr;
}

void Inventory::Awake() {
  const Controller* c = controller();
  if (!REQUIRE(c)) return;
  // A loaded or already started game keeps its slots; filling them here would overwrite what the
  // player holds.
  if (c->state().globalLoaded || c->state().globalStarted) return;
  for (const StartingStack& s : kStartingInventory)
    Set(s.slot, std::string(ItemName(s.kind)), s.size, Code(s.kind));
  LoadItemsOnInventory();
}

bool Inventory::InputItemInInventory(const std::string& name, int32_t size, int32_t index) {
  // Nothing to store, or nothing a slot could be told by: a slot must never look free while it
  // holds a name or a count.
  if (name.empty() || size < 1) return false;
  // A stack never passes the largest count: the items join the first stack of their name that can
  // take them all, else they start a new stack in the first free slot, as a new kind would.
  for (size_t i = 0; i < this->size(); ++i) {
    if (invName[i] == name && StackFits(invSize[i], size)) {
      invSize[i] += size;
      // The stack keeps its own invIndex; the index passed in only chooses the picture drawn now.
      RefreshItem(static_cast<int32_t>(i), index);
      SetSelectedForButtonUI();
      return true;
    }
  }
  for (size_t i = 0; i < this->size(); ++i) {
    if (IsFree(i)) {
      Set(i, name, size, index);
      RefreshItem(static_cast<int32_t>(i), index);
      // The new stack may have landed in the selected slot, so the eat button has to be judged
      // again.
      SetSelectedForButtonUI();
      return true;
    }
  }
  return false;
}

int32_t Inventory::InputItemsThatFit(const std::string& name, int32_t size, int32_t index) {
  if (InputItemInInventory(name, size, index)) return size;
  // The call above also returns false for bad arguments; they must not reach the loop, which is
  // meant only for a lack of room.
  if (name.empty() || size < 1) return 0;
  // No stack takes them all and no slot is free: fill the stacks of that name up to the largest
  // count, in slot order.
  int32_t stored = 0;
  for (size_t i = 0; i < this->size() && stored < size; ++i) {
    // Skipping negative stacks keeps the subtraction below from overflowing, and a full stack has
    // no room to offer.
    if (invName[i] != name || invSize[i] < 0 || invSize[i] == INT32_MAX) continue;
    const int32_t room = INT32_MAX - invSize[i];
    // With stacks 5 and 2 short of the largest count and 10 items to store, the first takes 5, the
    // second 2, and 7 is returned.
    const int32_t add = std::min(room, size - stored);
    invSize[i] += add;
    stored += add;
    RefreshItem(static_cast<int32_t>(i), index);
  }
  if (stored > 0) SetSelectedForButtonUI();
  return stored;
}

int32_t Inventory::CountSingleItem(const std::string& nam) const {
  // Stacks of one name may together pass the largest count: the total stops there (and, for
  // damaged negative stacks, at the smallest).
  int64_t total = 0;
  // Sums in 64 bits, so adding up many large stacks cannot overflow before the clamp.
  for (size_t i = 0; i < size(); ++i) {
    if (invName[i] == nam) total += invSize[i];
  }
  return static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX));
}

int32_t Inventory::CheckCraftItemsInInventory(const std::vector<std::string>& itemsName,
                                              const std::vector<int32_t>& sizes) const {
  const size_t n = std::min(itemsName.size(), sizes.size());
  if (n == 0) return 0;
  int32_t best = 0;
  // The scarcest ingredient decides: holding 7 and 6 where 2 and 3 are needed gives 3 and 2 times,
  // so the result is 2. A required amount of 0 leaves its times at 0, and the recipe then counts
  // as one that cannot be made.
  for (size_t j = 0; j < n; ++j) {
    const int32_t held = CountSingleItem(itemsName[j]);
    int32_t times = 0;
    // Integer division truncating toward zero; the one overflowing case is INT32_MIN / -1.
    if (sizes[j] != 0) times = (held == INT32_MIN && sizes[j] == -1) ? INT32_MAX : held / sizes[j];
    best = j == 0 ? times : std::min(best, times);
  }
  return best;
}

// Takes from the selected slot all or nothing: asking for 5 from a stack of 3 returns false and
// leaves the 3. The eat button is not updated here, so a caller that may empty the slot calls
// SetSelectedForButtonUI afterwards, as DropItem does.
bool Inventory::MinusItemInInventory(int32_t sizeMinus) {
  const Controller* c = controller();
  if (!REQUIRE(c)) return false;
  Inventory* inv = Of(*c);
  if (!inv) inv = this;
  const int32_t sel = c->state().globalInvSelect;
  if (sel < 0 || static_cast<size_t>(sel) >= inv->size()) return false;
  const size_t s = static_cast<size_t>(sel);
  // Computed in 64 bits so that neither a large nor a negative amount can overflow before the
  // range test.
  const int64_t left = int64_t{inv->invSize[s]} - sizeMinus;
  if (left < 0 || left > INT32_MAX) return false;  // a negative amount adds: never past the largest
  inv->invSize[s] = static_cast<int32_t>(left);
  // An emptied slot loses its name too, so it is free for the next item. This comes before the
  // redraw, which then shows the slot empty.
  if (inv->invSize[s] < 1) inv->Clear(s);
  inv->RefreshItem(sel, inv->invIndex[s]);
  return true;
}

void Inventory::MinusItemsInInventory(const std::vector<std::string>& itemsName,
                                      const std::vector<int32_t>& sizes, bool loadCrafting) {
  const size_t n = std::min(itemsName.size(), sizes.size());
  std::vector<int32_t> taken(n, 0);
  std::vector<bool> done(n, false);
  // Walks the slots once while taken records how much of each ingredient has been collected. For 5
  // items from stacks of 3 and 4, the first slot is cleared with 3 taken, then the second gives 2
  // and keeps 2. If too little is held, whatever there is gets used up.
  for (size_t i = 0; i < size(); ++i) {
    for (size_t j = 0; j < n; ++j) {
      if (invName[i] != itemsName[j] || done[j]) continue;
      const int32_t still = SubStack(sizes[j], taken[j]);
      if (invSize[i] > still) {
        invSize[i] = SubStack(invSize[i], still);
        taken[j] = sizes[j];
        done[j] = true;
      } else {
        // A stack that just covers the rest ends up here and is cleared without setting done; a
        // later stack of that name then has 0 left to give.
        taken[j] = AddStack(taken[j], invSize[i]);
        Clear(i);
      }
      RefreshItem(static_cast<int32_t>(i), invIndex[i]);
    }
  }
  // The ingredients left have changed how often the other recipes can be made, so the panel's
  // numbers are drawn again.
  if (loadCrafting) {
    LoadCraftingItems();
  } else {
    LoadFurnaceItems();
  }
}

void Inventory::SetSelectedForButtonUI() {
  Controller* c = controller();
  Inventory* inv = PlayerInventory();
  const size_t eatButton = layout::Index(layout::ContextButton::Eat);
  if (!REQUIRE(c && inv && c->buttonsUI.size() > eatButton)) return;
  // The selection may name no slot; the range test must come before the name is read, and then the
  // eat button is hidden.
  const int32_t sel = c->state().globalInvSelect;
  const bool food = sel >= 0 && static_cast<size_t>(sel) < inv->size() &&
                    IsFood(inv->invName[static_cast<size_t>(sel)]);
  if (Object* eat = c->buttonsUI[eatButton].get()) eat->SetActive(food);
}

void Inventory::DropItem() {
  Controller* c = controller();
  Inventory* inv = PlayerInventory();
  if (!REQUIRE(c && inv)) return;
  const int32_t sel = c->state().globalInvSelect;
  if (sel < 0 || static_cast<size_t>(sel) >= inv->size()) return;
  const size_t s = static_cast<size_t>(sel);
  if (inv->invSize[s] <= 0) return;
  Object* player = c->player.get();
  Object* items = c->itemsOri.get();
  if (!REQUIRE(player && items)) return;
  const int32_t index = inv->invIndex[s];
  Object* templ = index >= 0 ? items->child(static_cast<size_t>(index)) : nullptr;
  if (!templ) return;  // a slot of an unknown kind (a damaged save) throws nothing
  // The sign of the horizontal scale tells which way the figure faces; the item starts 0.8 to that
  // side and is pushed the same way.
  const bool right = player->localScale().x > 0;
  const Vec3 p = player->position();
  Object* copy = engine().Instantiate(*templ, Vec3{p.x + (right ? 0.8f : -0.8f), p.y + 0.5f, 0});
  copy->SetLocalRotation(0);
  copy->SetActive(true);
  // A thrown egg cracks on the first block it meets (a laid one does not).
  if (auto* egg = copy->GetComponent<Egg>()) egg->dropped = true;
  if (auto* body = copy->GetComponent<Rigidbody>()) body->AddForce({right ? 170.0f : -170.0f, 300});
  // The item is taken only after its copy exists, so the early returns above leave the stack
  // whole.
  MinusItemInInventory(1);
  // The last item may just have gone, and an emptied slot must not keep the eat button showing.
  SetSelectedForButtonUI();
  RefreshItem(sel, inv->invIndex[s]);
}

void Inventory::DrawSlot(int32_t slot, int32_t index, Object* button) const {
  Controller* c = controller();
  Inventory* inv = PlayerInventory();
  if (c && inv) DrawSlotOnButton(*c, *inv, slot, index, button);
}

void Inventory::RefreshItem(int32_t invNum, int32_t index) {
  Controller* c = controller();
  // invButtons is indexed by slot number; a number without a button is ignored.
  if (!REQUIRE(c) || invNum < 0 || static_cast<size_t>(invNum) >= c->invButtons.size()) return;
  DrawSlot(invNum, index, c->invButtons[static_cast<size_t>(invNum)].get());
}

void Inventory::LoadItemsOnInventory() {
  Controller* c = controller();
  Inventory* inv = PlayerInventory();
  if (!REQUIRE(c && inv)) return;
  Object* frame = c->shortInvFrame.get();
  // The short bar is reached through its selection frame, whose parent holds the slot buttons.
  Object* shortBar = frame ? frame->parent() : nullptr;
  Object* page = c->longInventory.get();
  if (!REQUIRE(shortBar && page)) return;
  auto draw = [&](size_t slot, const Object& parent, size_t child) {
    DrawSlot(static_cast<int32_t>(slot), inv->invIndex[slot], parent.child(child));
  };
  for (size_t i = 0; i < layout::short_bar::kSlots; ++i) draw(i, *shortBar, i);
  // On the short bar the slot number is also the child number, but the page orders its children
  // differently, so ChildOfSlot translates.
  for (size_t i = layout::long_page::kFirstSlot; i <= layout::long_page::kLastSlot; ++i)
    draw(i, *page, layout::long_page::ChildOfSlot(i));
  for (size_t i : layout::long_page::kExtraSlots) draw(i, *page, layout::long_page::ChildOfSlot(i));
}

// Draws every recipe of a station panel: full colour with the number of times it can be made, or
// dimmed without a number. Returns the panel's content (none when the panel is missing).
Object* Inventory::DrawRecipes(Object* panel) const {
  namespace station = layout::station_panel;
  const Inventory* inv = PlayerInventory();
  Object* content = panel ? panel->child(station::kContent) : nullptr;
  Object* list = content ? content->child(station::kRecipeList) : nullptr;
  if (!REQUIRE(inv && list)) return nullptr;
  for (Object* entry : list->children()) {
    Object* icon = entry->child(station::kRecipeIcon);
    const auto* recipe = icon ? icon->GetComponent<CraftInventoryInfo>() : nullptr;
    // An entry without a recipe record is passed over and the remaining ones are still drawn.
    if (!REQUIRE(recipe)) continue;
    const int32_t n =
        inv->CheckCraftItemsInInventory(recipe->requirementsName, recipe->requirementsValue);
    // Opacity alone marks what can be made: a recipe possible 2 times is opaque and shows 2, one
    // possible 0 times drops to 0.3 with its number blanked.
    if (auto* image = icon->GetComponent<UiImage>()) image->color = {1, 1, 1, n >= 1 ? 1.0f : 0.3f};
    Object* count = entry->child(station::kRecipeCount);
    if (auto* text = count ? count->GetComponent<UiText>() : nullptr)
      text->text = n >= 1 ? FormatInt(n) : "";
  }
  return content;
}

void Inventory::LoadCraftingItems() {
  Controller* c = controller();
  if (REQUIRE(c)) DrawRecipes(c->craftingInventory.get());
}

void Inventory::LoadFurnaceItems() {
  namespace station = layout::station_panel;
  Controller* c = controller();
  const Inventory* inv = PlayerInventory();
  // The coal display sits in the same content object as the recipes, so DrawRecipes hands that
  // back and a missing panel ends the work below.
  Object* content = REQUIRE(c && inv) ? DrawRecipes(c->furnaceInventory.get()) : nullptr;
  Object* coal = content ? content->child(station::kCoalDisplay) : nullptr;
  if (!REQUIRE(coal)) return;
  if (Object* icon = coal->child(station::kCoalIcon)) {
    if (auto* image = icon->GetComponent<UiImage>()) image->color = {1, 1, 1, 1};
  }
  // Unlike a recipe's number, the coal count is written even when none is held.
  if (Object* count = coal->child(station::kCoalCount)) {
    if (auto* text = count->GetComponent<UiText>())
      text->text = FormatInt(inv->CountSingleItem(std::string(ItemName(Kind::Coal))));
  }
}
