// The inventory's operations on the real Level scene: adding, counting a recipe, paying it, taking
// from the selected slot, and drawing every slot onto its button (slots 6 and 28 included).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/kinds.h"
#include "inventory/inventory.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"
#include "world/item_info.h"

namespace {

// The contents of one slot as these tests compare them. The default value doubles as a free slot,
// so Clear has to reset the name, the size and the index, not just the size.
struct Stack {
  std::string name;
  int32_t size = 0;
  int32_t index = 0;
};
const Stack kFree{};

// Takes the name and the index from the same kind, so the two agree. A row that needs them to
// disagree has to build its Stack by hand.
Stack Of(Kind kind, int32_t size) {
  return {std::string(ItemName(kind)), size, Code(kind)};
}

// Used in two ways: for what a slot holds before an operation and for what it must hold after it.
struct Held {
  size_t slot;
  Stack stack;
};

// Every slot holding dirt but `except`, which holds `there`.
std::vector<Held> FullOfDirt(size_t except = Inventory::kSlots, const Stack& there = {}) {
  std::vector<Held> out;
  // With the default `except` of kSlots, which i never reaches, no slot is left out and the
  // inventory has no free slot.
  for (size_t i = 0; i < Inventory::kSlots; ++i)
    out.push_back({i, i == except ? there : Of(Kind::Dirt, 1)});
  return out;
}

struct Slots : RealLevelFixture {
  Slots() {
    LoadEmptyLevel({0, 0});
    // Empties the level's inventory so that a test starts from only the stacks it sets itself.
    for (size_t i = 0; i < inventory().size(); ++i) inventory().Clear(i);
  }
  Object* Button(size_t slot) const { return c->invButtons[slot].get(); }
  // Relies on the order of a button's children: child 0 carries the icon image, child 1 the count
  // text.
  static const std::string& Count(const Object* button) {
    return button->child(1)->GetComponent<UiText>()->text;
  }
  static const Sprite& Icon(const Object* button) {
    return button->child(0)->GetComponent<UiImage>()->sprite;
  }
  // The item index is also the position of the item's template under itemsOri, so the expected
  // icon comes from the template itself and not from a copied constant.
  Sprite ItemArt(int32_t index) const {
    return c->itemsOri->child(static_cast<size_t>(index))->GetComponent<SpriteRenderer>()->sprite();
  }
};

// Turns the bool into 1 or 0 so that additions share the `want` column with operations that return
// a count.
int32_t Input(Inventory& inv, const Stack& s) {
  return inv.InputItemInInventory(s.name, s.size, s.index) ? 1 : 0;
}

// Each row sets some slots, runs one operation and lists only the slots that must differ
// afterwards. The loop at the end compares all slots, so a change to an unlisted slot fails the
// row too.
TEST(InventoryOps, AddCountPayAndTakeFollowTheSlotRules) {
  // Declared before the table because the [&] lambdas in it refer to these strings when they run.
  const std::string coal(ItemName(Kind::Coal)), wheat(ItemName(Kind::Wheat));
  const struct {
    const char* what;
    std::vector<Held> held;
    // Goes into globalInvSelect. It matters to the MinusItemInInventory rows, which name no slot
    // themselves.
    int32_t selected;
    // Gets the inventory as an argument because the scene it belongs to is built only when the row
    // runs.
    std::function<int32_t(Inventory&)> op;
    int32_t want;               // the operation's result; true and false as 1 and 0
    std::vector<Held> changed;  // every other slot keeps what it held
  } cases[] = {
      {"adding joins the stack wherever it lies, not an earlier free slot",
       {{3, Of(Kind::Grass, 5)}},
       0,
       [](Inventory& inv) { return Input(inv, Of(Kind::Grass, 4)); },
       1,
       {{3, Of(Kind::Grass, 9)}}},
      {"a joined stack keeps its own item index",
       {{3, Of(Kind::Grass, 5)}},
       0,
       [](Inventory& inv) {
         // Grass by name but with dirt's index: slot 3 must go from 5 to 6 and keep grass's index,
         // so stacks are matched by name.
         return Input(inv, {"grass", 1, Code(Kind::Dirt)});
       },
       1,
       {{3, Of(Kind::Grass, 6)}}},
      {"a new kind takes the first free slot",
       {{0, Of(Kind::Dirt, 1)}, {1, Of(Kind::Stone, 2)}, {5, Of(Kind::Coal, 3)}},
       0,
       [](Inventory& inv) { return Input(inv, Of(Kind::Egg, 2)); },
       1,
       {{2, Of(Kind::Egg, 2)}}},
      {"a full inventory without the kind refuses",
       FullOfDirt(),
       0,
       [](Inventory& inv) { return Input(inv, Of(Kind::Egg, 1)); },
       0,
       {}},
      {"a full inventory still takes a kind it holds",
       FullOfDirt(17, Of(Kind::Egg, 3)),
       0,
       [](Inventory& inv) { return Input(inv, Of(Kind::Egg, 2)); },
       1,
       {{17, Of(Kind::Egg, 5)}}},
      {"a recipe of 3 coal and 2 wheat, paid twice from 7 coal in two slots and 5 wheat",
       {{2, Of(Kind::Coal, 3)}, {9, Of(Kind::Coal, 4)}, {5, Of(Kind::Wheat, 5)}},
       0,
       [&](Inventory& inv) {
         // Coal allows (3 + 4) / 3 = 2 payments and wheat 5 / 2 = 2, so the result is 2. The empty
         // `changed` list shows that checking a recipe takes nothing.
         return inv.CheckCraftItemsInInventory({coal, wheat}, {3, 2});
       },
       2,
       {}},
      {"the same recipe with 1 wheat",
       {{2, Of(Kind::Coal, 3)}, {9, Of(Kind::Coal, 4)}, {5, Of(Kind::Wheat, 1)}},
       0,
       [&](Inventory& inv) {
         // Coal still allows 2 payments, but wheat gives 1 / 2 = 0, and the scarcest ingredient
         // decides.
         return inv.CheckCraftItemsInInventory({coal, wheat}, {3, 2});
       },
       0,
       {}},
      {"a name listed twice is counted in full for each listing",
       {{2, Of(Kind::Coal, 7)}},
       0,
       [&](Inventory& inv) {
         // Each listing sees all 7 coal, so 7 / 3 = 2. Adding the listings up to 6 coal per
         // payment would give 1.
         return inv.CheckCraftItemsInInventory({coal, coal}, {3, 3});
       },
       2,
       {}},
      {"a required amount of 0",
       {{2, Of(Kind::Coal, 7)}},
       0,
       [&](Inventory& inv) { return inv.CheckCraftItemsInInventory({coal}, {0}); },
       0,
       {}},
      {"an empty recipe",
       {{2, Of(Kind::Coal, 7)}},
       0,
       [](Inventory& inv) { return inv.CheckCraftItemsInInventory({}, {}); },
       0,
       {}},
      {"four coal taken from slots 2 and 9",
       {{2, Of(Kind::Coal, 3)}, {9, Of(Kind::Coal, 5)}},
       0,
       [&](Inventory& inv) {
         // Slot 2 gives its 3 coal and becomes free, then slot 9 gives the last one and goes from
         // 5 to 4. The returned 0 only fills the `want` column.
         inv.MinusItemsInInventory({coal}, {4}, true);
         return 0;
       },
       0,
       {{2, kFree}, {9, Of(Kind::Coal, 4)}}},
      {"two ingredients taken from the lowest slots first",
       {{0, Of(Kind::Wheat, 2)},
        {4, Of(Kind::Coal, 1)},
        {7, Of(Kind::Wheat, 3)},
        {8, Of(Kind::Coal, 5)},
        {27, Of(Kind::Coal, 9)}},
       0,
       [&](Inventory& inv) {
         // For 3 wheat, slot 0 gives 2 and slot 7 gives 1. For 2 coal, slots 4 and 8 give 1 each.
         // Slot 27 keeps its 9 coal because the lower slots were enough.
         inv.MinusItemsInInventory({wheat, coal}, {3, 2}, false);
         return 0;
       },
       0,
       {{0, kFree}, {4, kFree}, {7, Of(Kind::Wheat, 2)}, {8, Of(Kind::Coal, 4)}}},
      {"taking 3 from a selected stack of 2 fails",
       {{4, Of(Kind::Apple, 2)}},
       4,
       [](Inventory& inv) { return inv.MinusItemInInventory(3) ? 1 : 0; },
       0,
       {}},
      {"taking the last one frees the selected slot",
       {{4, Of(Kind::Apple, 1)}},
       4,
       [](Inventory& inv) { return inv.MinusItemInInventory(1) ? 1 : 0; },
       1,
       {{4, kFree}}},
      {"taking works on the selected slot only",
       {{0, Of(Kind::Apple, 5)}, {4, Of(Kind::Apple, 5)}},
       4,
       [](Inventory& inv) { return inv.MinusItemInInventory(2) ? 1 : 0; },
       1,
       {{4, Of(Kind::Apple, 3)}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // A new scene for each row, so no stack, selection or button text carries over to the next.
    Slots f;
    Inventory& inv = f.inventory();
    f.state.globalInvSelect = k.selected;
    // Starts as all free slots. The starting stacks are laid over it here and the changes after
    // the operation, so a changed slot overrides what it held.
    std::vector<Stack> want(Inventory::kSlots);
    for (const Held& h : k.held) {
      inv.Set(h.slot, h.stack.name, h.stack.size, h.stack.index);
      want[h.slot] = h.stack;
    }
    // Draws the starting stacks first. Nothing below calls this again, so a correct count on a
    // changed button must have been drawn by the operation itself.
    inv.LoadItemsOnInventory();
    EXPECT_EQ(k.op(inv), k.want);
    for (const Held& h : k.changed) want[h.slot] = h.stack;
    for (size_t i = 0; i < Inventory::kSlots; ++i) {
      EXPECT_EQ(inv.invName[i], want[i].name) << "slot " << i;
      EXPECT_EQ(inv.invSize[i], want[i].size) << "slot " << i;
      EXPECT_EQ(inv.invIndex[i], want[i].index) << "slot " << i;
    }
    // A changed slot is redrawn from what it holds now.
    for (const Held& h : k.changed) {
      // A freed slot must show an empty text, not "0".
      EXPECT_EQ(Slots::Count(f.Button(h.slot)),
                h.stack.size > 0 ? std::to_string(h.stack.size) : "")
          << "slot " << h.slot;
    }
  }
}

TEST(InventoryDrawing, LoadingDrawsEverySlotOntoItsButtonSlots6And28Included) {
  Slots f;
  Inventory& inv = f.inventory();
  // Filled slots lie on both sides of slot 6 and at 27 and 28, so a button that is skipped or
  // shifted by one shows a wrong count or icon.
  const std::vector<Held> held = {{0, Of(Kind::Stone, 4)},  {5, Of(Kind::Egg, 1)},
                                  {6, Of(Kind::Coal, 12)},  {7, Of(Kind::Grass, 30)},
                                  {27, Of(Kind::Wheat, 2)}, {28, Of(Kind::Apple, 3)}};
  for (const Held& h : held) inv.Set(h.slot, h.stack.name, h.stack.size, h.stack.index);
  for (size_t i = 0; i < Inventory::kSlots; ++i) {
    // Stops the test here because the next line dereferences the button.
    ASSERT_NE(f.Button(i), nullptr) << "slot " << i << " has no button";
    // Stale text in all slots: one that loading skips still reads "old" and fails, whether it is
    // filled or free.
    f.Button(i)->child(1)->GetComponent<UiText>()->text = "old";
  }
  inv.LoadItemsOnInventory();
  for (size_t i = 0; i < Inventory::kSlots; ++i) {
    const bool filled = inv.invSize[i] > 0;
    EXPECT_EQ(Slots::Count(f.Button(i)), filled ? std::to_string(inv.invSize[i]) : "") << i;
    // A free slot must get the transparent sprite, so the art of an earlier item cannot stay
    // visible.
    EXPECT_TRUE(Slots::Icon(f.Button(i)) ==
                (filled ? f.ItemArt(inv.invIndex[i]) : f.c->transparentSprite))
        << i;
  }
}

// Once the short bar is full, a pick-up lands in slot 6, which the long page shows.
TEST(InventoryDrawing, APickUpPastTheFullShortBarShowsInSlot6) {
  Slots f;
  Inventory& inv = f.inventory();
  // Six different kinds fill slots 0 to 5 and none is egg, so the egg cannot join a stack and must
  // take the first free slot, 6.
  const Kind bar[] = {Kind::Stone, Kind::Dirt, Kind::Wood, Kind::Grass, Kind::Coal, Kind::Brick};
  for (size_t i = 0; i < std::size(bar); ++i)
    inv.Set(i, std::string(ItemName(bar[i])), 1, Code(bar[i]));
  inv.LoadItemsOnInventory();
  Object* egg = f.engine->Instantiate(*f.c->itemsOri->child(static_cast<size_t>(Code(Kind::Egg))),
                                      Vec3{0.5f, -1.35f, 0});
  egg->SetActive(true);
  // Without gravity the egg stays where it was placed instead of falling while the frames run.
  egg->GetComponent<Rigidbody>()->SetGravityScale(0);
  // The test never adds the egg to the inventory itself; the pick-up has to happen within these
  // frames.
  f.Frames(3);
  ASSERT_EQ(inv.invName[6], "egg");
  Object* button = f.Button(6);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->name, "InvSlot6");
  EXPECT_EQ(button->parent(), f.c->longInventory.get());
  EXPECT_EQ(Slots::Count(button), "1");
  EXPECT_TRUE(Slots::Icon(button) == f.ItemArt(Code(Kind::Egg)));
}

}  // namespace
