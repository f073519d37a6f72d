// Stacks stop at the largest count: adding items joins the first stack of their name that can take
// them all, else starts a stack in a free slot, else is refused like a full inventory; a stack
// never wraps to a negative count (nor does taking a negative amount), and counting stacks of one
// name stops at the largest count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "inventory/inventory.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"

namespace {

constexpr int32_t kMax = INT32_MAX;

struct Stacks : RealLevelFixture {
  Stacks() { LoadEmptyLevel({0, 0}); }
  Inventory& inv() const { return inventory(); }
  // Every slot holds one dirt: no slot is free.
  void FillWithDirt() const {
    for (size_t i = 0; i < Inventory::kSlots; ++i) inv().Set(i, "dirt", 1, 1);
  }
  const std::string& CountShown(size_t slot) const {
    return c->invButtons[slot]->child(1)->GetComponent<UiText>()->text;
  }
};

struct Slot {
  size_t slot;
  std::string name;
  int32_t size;
  int32_t index;
};

// The starting inventory emptied, then `slots` set; `full`: every other slot holds dirt.
void Prepare(Stacks& f, const std::vector<Slot>& slots, bool full) {
  for (size_t i = 0; i < Inventory::kSlots; ++i) f.inv().Clear(i);
  if (full) f.FillWithDirt();
  for (const Slot& s : slots) f.inv().Set(s.slot, s.name, s.size, s.index);
}

void ExpectSlots(const Stacks& f, const std::vector<Slot>& want, const char* what) {
  for (const Slot& s : want) {
    EXPECT_EQ(f.inv().invName[s.slot], s.name) << what << ", slot " << s.slot;
    EXPECT_EQ(f.inv().invSize[s.slot], s.size) << what << ", slot " << s.slot;
    EXPECT_EQ(f.inv().invIndex[s.slot], s.index) << what << ", slot " << s.slot;
  }
}

// One addition: `size` items of `name`; whether they were stored; a slot whose button must show
// its new count (or kNone).
constexpr size_t kNone = 99;
struct Add {
  std::string name;
  int32_t size;
  bool stored;
  size_t drawn;
};

TEST(StackLimit, InputJoinsAStackThatCanTakeItAllElseAFreeSlotElseRefuses) {
  const struct {
    const char* what;
    bool full;  // every slot not listed in `before` holds dirt
    Add add;
    std::vector<Slot> before, after;
  } cases[] = {
      {"joins its stack",
       false,
       {"grass", 4, true, 3},
       {{3, "grass", 5, 0}},
       {{3, "grass", 9, 0}, {0, "", 0, 0}}},
      {"reaches the largest count exactly",
       true,
       {"grass", 3, true, 3},
       {{3, "grass", kMax - 3, 0}},
       {{3, "grass", kMax, 0}}},
      {"full stack: a new stack in the first free slot",
       false,
       {"grass", 1, true, 0},
       {{3, "grass", kMax, 0}},
       {{3, "grass", kMax, 0}, {0, "grass", 1, 7}}},
      {"too many for the stack: all of them in a free slot",
       false,
       {"grass", 4, true, 0},
       {{3, "grass", kMax - 3, 0}},
       {{3, "grass", kMax - 3, 0}, {0, "grass", 4, 7}}},
      {"full stack: a later stack of the name that can take it",
       false,
       {"grass", 1, true, 9},
       {{3, "grass", kMax, 0}, {9, "grass", 10, 0}},
       {{3, "grass", kMax, 0}, {9, "grass", 11, 0}, {0, "", 0, 0}}},
      {"full stack, no free slot: refused",
       true,
       {"grass", 1, false, kNone},
       {{3, "grass", kMax, 0}},
       {{3, "grass", kMax, 0}, {0, "dirt", 1, 1}}},
      {"a damaged negative stack is left alone",
       false,
       {"grass", 2, true, 0},
       {{3, "grass", -5, 0}},
       {{3, "grass", -5, 0}, {0, "grass", 2, 7}}},
      {"no items",
       false,
       {"grass", 0, false, kNone},
       {{3, "grass", 5, 0}},
       {{3, "grass", 5, 0}, {0, "", 0, 0}}},
      {"fewer than none",
       false,
       {"grass", -2, false, kNone},
       {{3, "grass", 5, 0}},
       {{3, "grass", 5, 0}, {0, "", 0, 0}}},
      {"no name", false, {"", 3, false, kNone}, {}, {{0, "", 0, 0}, {1, "", 0, 0}}},
  };
  for (const auto& k : cases) {
    Stacks f;
    Prepare(f, k.before, k.full);
    EXPECT_EQ(f.inv().InputItemInInventory(k.add.name, k.add.size, 7), k.add.stored) << k.what;
    ExpectSlots(f, k.after, k.what);
    if (k.add.drawn != kNone) {
      EXPECT_EQ(f.CountShown(k.add.drawn), std::to_string(f.inv().invSize[k.add.drawn])) << k.what;
    }
  }
}

TEST(StackLimit, InputItemsThatFitFillsTheStacksOfTheNameWhenNothingTakesThemAll) {
  const struct {
    const char* what;
    bool full;
    int32_t size, stored;
    std::vector<Slot> before, after;
  } cases[] = {
      {"all into a free slot",
       false,
       10000,
       10000,
       {{3, "grass", kMax - 2, 0}},
       {{3, "grass", kMax - 2, 0}, {0, "grass", 10000, 0}}},
      {"the stack filled, the rest left",
       true,
       10000,
       5,
       {{3, "grass", kMax - 5, 0}},
       {{3, "grass", kMax, 0}}},
      {"two stacks filled in slot order",
       true,
       10,
       10,
       {{9, "grass", kMax - 7, 0}, {3, "grass", kMax - 5, 0}},
       {{3, "grass", kMax, 0}, {9, "grass", kMax - 2, 0}}},
      {"a full stack takes none", true, 10000, 0, {{3, "grass", kMax, 0}}, {{3, "grass", kMax, 0}}},
      {"no stack of the name", true, 10000, 0, {}, {{3, "dirt", 1, 1}}},
      {"a damaged negative stack takes none",
       true,
       10,
       0,
       {{3, "grass", -5, 0}},
       {{3, "grass", -5, 0}}},
  };
  for (const auto& k : cases) {
    Stacks f;
    Prepare(f, k.before, k.full);
    EXPECT_EQ(f.inv().InputItemsThatFit("grass", k.size, 0), k.stored) << k.what;
    ExpectSlots(f, k.after, k.what);
  }
  Stacks f;
  EXPECT_EQ(f.inv().InputItemsThatFit("grass", 0, 0), 0);
  EXPECT_EQ(f.inv().InputItemsThatFit("grass", -3, 0), 0);
  EXPECT_EQ(f.inv().InputItemsThatFit("", 3, 0), 0);
}

// Taking a negative amount from the selected stack adds to it: never past the largest count.
TEST(StackLimit, TakingANegativeAmountNeverPassesTheLargestCount) {
  const struct {
    int32_t held, minus;
    bool taken;
    int32_t left;
  } cases[] = {{kMax, -1, false, kMax}, {5, INT32_MIN, false, 5}, {kMax - 1, -1, true, kMax},
               {5, -1, true, 6},        {5, 2, true, 3},          {5, 6, false, 5}};
  for (const auto& k : cases) {
    Stacks f;
    f.state.globalInvSelect = 2;
    Prepare(f, {{2, "grass", k.held, 0}}, false);
    EXPECT_EQ(f.inv().MinusItemInInventory(k.minus), k.taken) << k.held << " - " << k.minus;
    EXPECT_EQ(f.inv().invSize[2], k.left) << k.held << " - " << k.minus;
    EXPECT_EQ(f.inv().invName[2], "grass");
  }
}

// Two full stacks of coal count as the largest count, not a wrapped negative one, so a recipe of
// 2 coal can still be paid from them.
TEST(StackLimit, CountingStacksOfOneNameStopsAtTheLargestCount) {
  const struct {
    std::vector<int32_t> stacks;
    int32_t count;
  } cases[] = {{{kMax, kMax}, kMax},         {{kMax, 1}, kMax},
               {{kMax - 1, 1}, kMax},        {{5, 7}, 12},
               {{INT32_MIN, -1}, INT32_MIN}, {{kMax, -1}, kMax - 1}};
  for (const auto& k : cases) {
    Stacks f;
    std::vector<Slot> slots;
    for (size_t i = 0; i < k.stacks.size(); ++i)
      slots.push_back({2 + 5 * i, "coal", k.stacks[i], 12});
    Prepare(f, slots, false);
    EXPECT_EQ(f.inv().CountSingleItem("coal"), k.count) << k.stacks[0] << " + " << k.stacks[1];
    if (k.count > 0) {
      EXPECT_EQ(f.inv().CheckCraftItemsInInventory({"coal"}, {2}), k.count / 2) << k.stacks[0];
    }
  }
}

}  // namespace
