// A chest's slots: drawn onto the chest panel, one slot redrawn for the open chest, and thrown into
// the world when the chest goes, one loose item per stack; damaged records never crash.
#include "inventory/chest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/state_sections.h"
#include "platform/objects/diagnostics.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_text.h"
#include "support/real_level_fixture.h"
#include "world/item_info.h"

namespace {

struct Chests : RealLevelFixture {
  Chests() { LoadEmptyLevel({0, 0}); }
  Chest& NewChest(float x, float y) { return *Place(9, x, y)->GetComponent<Chest>(); }
  Object* Panel() const { return c->chestInventory.get(); }
  static const Sprite& Icon(Object* button) {
    return button->child(0)->GetComponent<UiImage>()->sprite;
  }
  static const std::string& Count(Object* button) {
    return button->child(1)->GetComponent<UiText>()->text;
  }
  Sprite ItemArt(size_t index) const {
    return c->itemsOri->child(index)->GetComponent<SpriteRenderer>()->sprite();
  }
  // Leaves every chest button showing something, so a slot that is not drawn shows.
  void Scribble() const {
    for (const ObjRef& b : c->cheButtons) {
      b->child(0)->GetComponent<UiImage>()->sprite = ItemArt(35);
      b->child(1)->GetComponent<UiText>()->text = "old";
    }
  }
};

int32_t IndexOf(const Object* item) {
  const auto* info = item->GetComponent<ItemInfo>();
  return info ? info->itemIndex : -1;
}
int32_t CountOf(const Object* item) {
  const auto* info = item->GetComponent<ItemInfo>();
  return info ? info->itemCount : -1;
}

TEST(Chest, LoadDrawsEverySlotOntoThePanel) {
  Chests f;
  Chest& chest = f.NewChest(10, 0);
  chest.Set(5, "grass", 12, 0);
  chest.Set(0, "egg", 3, 54);
  chest.Set(20, "coal", 1, 12);  // the last slot shown, just before the panel's title
  chest.Set(21, "stone", 2, 6);  // kept, but never shown: a save holds slots 0-20 only
  chest.Set(9, "dirt", 0, 1);    // a named slot with nothing in it
  chest.Set(10, "dirt", -4, 1);
  f.Scribble();
  chest.LoadItemsOnInventory();

  Object* panel = f.Panel();
  ASSERT_EQ(panel->childCount(), Chest::kSlots);  // 21 slot buttons and the title
  const struct {
    size_t slot;
    int item;  // -1: shown free
    const char* count;
  } cases[] = {{5, 0, "12"}, {0, 54, "3"}, {20, 12, "1"}, {9, -1, ""},
               {10, -1, ""}, {1, -1, ""},  {19, -1, ""}};
  for (const auto& k : cases) {
    Object* button = panel->child(k.slot);
    const Sprite want = k.item < 0 ? f.c->transparentSprite : f.ItemArt(size_t(k.item));
    EXPECT_TRUE(Chests::Icon(button) == want) << k.slot;
    EXPECT_EQ(Chests::Count(button), k.count) << k.slot;
  }
  EXPECT_EQ(panel->child(Chest::kSlots - 1)->GetComponent<UiText>()->text, "CHEST");
}

TEST(Chest, RefreshDrawsTheOpenChestsSlot) {
  Chests f;
  Chest& open = f.NewChest(10, 0);
  Chest& other = f.NewChest(14, 0);
  open.Set(3, "coal", 7, 12);
  other.Set(3, "egg", 2, 54);
  f.playerState().chestCol = open.gameObject();
  f.Scribble();
  Object* button = f.c->cheButtons[3].get();

  // Whichever chest is asked, the one the player touches is drawn, with the index given.
  other.RefreshItem(3, 12);
  EXPECT_TRUE(Chests::Icon(button) == f.ItemArt(12));
  EXPECT_EQ(Chests::Count(button), "7");
  other.RefreshItem(3, 0);
  EXPECT_TRUE(Chests::Icon(button) == f.ItemArt(0));
  open.Clear(3);
  open.RefreshItem(3, 12);
  EXPECT_TRUE(Chests::Icon(button) == f.c->transparentSprite);
  EXPECT_EQ(Chests::Count(button), "");
  // Other buttons are left alone.
  EXPECT_EQ(Chests::Count(f.c->cheButtons[2].get()), "old");
}

TEST(Chest, DamagedRecordsAndPanelsNeverCrash) {
  Chests f;
  Chest& chest = f.NewChest(10, 0);
  chest.Set(0, "x", 2, 999);
  chest.Set(1, "x", 3, -1);
  chest.Set(2, "grass", 4, 0);
  f.playerState().chestCol = chest.gameObject();
  f.Scribble();
  chest.LoadItemsOnInventory();
  // A slot whose item is unknown shows its count over no picture.
  for (size_t slot : {0u, 1u}) {
    EXPECT_TRUE(Chests::Icon(f.Panel()->child(slot)) == f.c->transparentSprite) << slot;
  }
  EXPECT_EQ(Chests::Count(f.Panel()->child(0)), "2");
  EXPECT_TRUE(Chests::Icon(f.Panel()->child(2)) == f.ItemArt(0));

  for (int32_t invNum : {-1, 22, 1000}) chest.RefreshItem(invNum, 0);
  chest.RefreshItem(2, 9999);
  EXPECT_TRUE(Chests::Icon(f.Panel()->child(2)) == f.c->transparentSprite);
  // Buttons that lost their parts, a panel that lost its slots, no open chest.
  f.engine->DestroyImmediate(f.Panel()->child(2)->child(0));
  f.engine->DestroyImmediate(f.Panel()->child(0)->child(1));
  chest.LoadItemsOnInventory();
  chest.RefreshItem(2, 0);
  chest.RefreshItem(0, 0);
  while (f.Panel()->childCount() > 0) f.engine->DestroyImmediate(f.Panel()->child(0));
  chest.LoadItemsOnInventory();
  f.playerState().chestCol = ObjRef();
  chest.RefreshItem(2, 0);
  // Only the slot with a known item is thrown out: one item standing for its 4.
  const size_t before = f.LooseItems().size();
  chest.DropItems();
  const std::vector<Object*> items = f.LooseItems();
  ASSERT_EQ(items.size(), before + 1);
  EXPECT_EQ(IndexOf(items.back()), 0);
  EXPECT_EQ(CountOf(items.back()), 4);
}

TEST(Chest, DropItemsThrowsEveryStoredStackAndKeepsTheSlots) {
  Chests f;
  Chest& chest = f.NewChest(10, 3.2f);
  chest.Set(0, "egg", 3, 54);
  chest.Set(4, "coal", 1, 12);
  chest.Set(6, "dirt", 0, 1);
  chest.Set(8, "dirt", -2, 1);
  const std::vector<std::string> names = chest.invName;
  const std::vector<int32_t> sizes = chest.invSize, indexes = chest.invIndex;
  const Vec3 at = chest.object().position();

  chest.DropItems();
  const std::vector<Object*> items = f.LooseItems();
  std::vector<int32_t> dropped, counts;
  std::vector<ObjRef> refs;
  for (Object* item : items) {
    dropped.push_back(IndexOf(item));
    counts.push_back(CountOf(item));
    refs.push_back(item);
    EXPECT_EQ(item->parent(), nullptr);
    EXPECT_TRUE(item->activeSelf());
    EXPECT_FLOAT_EQ(item->rotation(), 0);
    const Vec3 p = item->position();
    EXPECT_TRUE(std::fabs(p.x - at.x) < 1e-4f && std::fabs(p.y - at.y) < 1e-4f);
  }
  EXPECT_EQ(dropped, (std::vector<int32_t>{54, 12}));
  EXPECT_EQ(counts, (std::vector<int32_t>{3, 1}));
  EXPECT_EQ(chest.invName, names);
  EXPECT_EQ(chest.invSize, sizes);
  EXPECT_EQ(chest.invIndex, indexes);
  // Each is thrown upwards.
  f.Frames(2);
  for (const ObjRef& r : refs) {
    ASSERT_TRUE(r);
    EXPECT_GT(r->GetComponent<Rigidbody>()->velocity().y, 0);
  }
}

// 22 stacks of thousands, up to the largest count, come out as 22 bodies that together stand for
// every stored item; each is thrown up on its own and none is lost while they land.
TEST(Chest, BigStacksComeOutAsOneItemEachAndNothingIsLost) {
  Chests f;
  for (int col = -4; col <= 4; ++col) f.Place(6, 10 + 1.6f * static_cast<float>(col), 0);  // ground
  Chest& chest = f.NewChest(10, 1.6f);
  int64_t stored = 0;
  for (size_t i = 0; i < Chest::kSlots; ++i) {
    const int32_t size = i == 7 ? INT32_MAX : 10000 + static_cast<int32_t>(i);
    chest.Set(i, "kind" + std::to_string(i), size, static_cast<int32_t>(i));
    stored += size;
  }
  chest.DropItems();
  const std::vector<Object*> items = f.LooseItems();
  ASSERT_EQ(items.size(), Chest::kSlots);
  std::vector<ObjRef> refs;
  for (size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(IndexOf(items[i]), static_cast<int32_t>(i));
    EXPECT_EQ(CountOf(items[i]), chest.invSize[i]) << i;
    EXPECT_FALSE(items[i]->GetComponent<ItemInfo>()->collected);
    refs.push_back(items[i]);
  }
  f.Frames(2);
  size_t rising = 0;
  for (const ObjRef& r : refs) rising += r && r->GetComponent<Rigidbody>()->velocity().y > 0;
  EXPECT_EQ(rising, Chest::kSlots);
  f.Frames(120);
  int64_t lying = 0;
  for (const Object* item : f.LooseItems()) lying += CountOf(item);
  EXPECT_EQ(f.LooseItems().size(), Chest::kSlots);
  EXPECT_EQ(lying, stored);
}

// The dump's loose items show how many items each stands for.
TEST(Chest, TheDumpShowsTheCountEachLooseItemStandsFor) {
  Chests f;
  AddGameStateSections(*f.engine);
  Chest& chest = f.NewChest(10, 3.2f);
  chest.Set(0, "egg", 3, 54);
  chest.Set(2, "coal", 250000, 12);
  chest.DropItems();
  nlohmann::json out;
  f.engine->diagnostics().Fill(*f.engine, out);
  const nlohmann::json& loose = out["game"]["looseItems"];
  ASSERT_EQ(loose.size(), 2u);
  EXPECT_EQ(loose[0]["itemName"], "egg");
  EXPECT_EQ(loose[0]["itemCount"], 3);
  EXPECT_EQ(loose[1]["itemName"], "coal");
  EXPECT_EQ(loose[1]["itemCount"], 250000);
}

}  // namespace
