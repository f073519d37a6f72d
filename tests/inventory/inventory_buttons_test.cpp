// The more button (the long page with the panel of the station at hand) and the drop button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kinds.h"
#include "frontend/more_button.h"
#include "inventory/chest.h"
#include "platform/audio/audio.h"
#include "platform/physics/collider.h"
#include "platform/ui/ui_text.h"
#include "player/drop_button.h"
#include "support/real_level_fixture.h"

namespace {

// The button's component as the scene wires it, or one added to the button when it is not.
template <class T>
T& On(RealLevelFixture& f, const char* button) {
  Object* o = f.engine->FindByName(button);
  EXPECT_NE(o, nullptr) << button;
  if (!o) o = f.engine->CreateObject(button);
  T* t = o->GetComponent<T>();
  return t ? *t : *o->AddComponent<T>();
}

struct Stations : RealLevelFixture {
  Stations() { LoadEmptyLevel({0, 0}); }
  MoreButton& more() { return On<MoreButton>(*this, "MoreItemButton"); }
  size_t Played(const std::string& clip) const {
    size_t n = 0;
    for (const SoundPlay& s : engine->audio().history())
      n += s.clip == clip && s.object == c->gameObject()->name ? 1 : 0;
    return n;
  }
  bool Shown(const ObjRef& o) const { return o->activeSelf(); }
  // A block under the figure standing at (x, 0), inside its trigger sensor.
  Object* UnderFeet(Kind kind, float x) {
    Object* block = Place(Code(kind), x, 0);
    const Rect b = block->GetComponent<Collider>()->Bounds();
    block->SetPosition({x, -1.6f - (b.y + b.h), 0});
    return block;
  }
};

TEST(MoreButton, OpensThePageWithTheFirstStationAtHandAndClosesBoth) {
  enum Station { kNone, kChest, kCrafting, kFurnace };
  const struct {
    const char* what;
    bool chest, crafting, furnace;
    Station opened;
  } cases[] = {
      {"away from stations", false, false, false, kNone},
      {"at a chest", true, false, false, kChest},
      {"at a crafting table", false, true, false, kCrafting},
      {"at a furnace", false, false, true, kFurnace},
      {"at a chest and a crafting table", true, true, false, kChest},
      {"at a crafting table and a furnace", false, true, true, kCrafting},
  };
  for (const auto& k : cases) {
    Stations f;
    Player& p = f.playerState();
    Object* chest = f.Place(9, 1.6f, 0);
    chest->GetComponent<Chest>()->Set(0, "stone", 4, 6);
    if (k.chest) p.chestCol = chest;
    if (k.crafting) p.craftingCol = f.Place(10, -1.6f, 0);
    if (k.furnace) p.furnaceCol = f.Place(19, 3.2f, 0);
    p.move = p.right = true;

    f.more().ButtonMore();
    EXPECT_TRUE(f.Shown(f.c->longInventory)) << k.what;
    EXPECT_EQ(f.Shown(f.c->chestInventory), k.opened == kChest) << k.what;
    EXPECT_EQ(f.Shown(f.c->craftingInventory), k.opened == kCrafting) << k.what;
    EXPECT_EQ(f.Shown(f.c->furnaceInventory), k.opened == kFurnace) << k.what;
    EXPECT_FALSE(p.move || p.right) << k.what;
    EXPECT_EQ(f.Played("chestOpen"), k.opened == kChest ? 1u : 0u) << k.what;
    if (k.opened == kChest) {
      EXPECT_EQ(f.c->cheButtons[0]->child(1)->GetComponent<UiText>()->text, "4") << k.what;
    }

    // Closing goes by the panel shown, not by the stations still at hand.
    p.chestCol = p.craftingCol = p.furnaceCol = ObjRef();
    f.more().ButtonMore();
    EXPECT_FALSE(f.Shown(f.c->longInventory)) << k.what;
    EXPECT_FALSE(f.Shown(f.c->chestInventory)) << k.what;
    EXPECT_FALSE(f.Shown(f.c->craftingInventory)) << k.what;
    EXPECT_FALSE(f.Shown(f.c->furnaceInventory)) << k.what;
    EXPECT_EQ(f.Played("chestClose"), k.opened == kChest ? 1u : 0u) << k.what;
  }
}

TEST(MoreButton, WithSoundOffTheChestOpensAndClosesSilently) {
  Stations f;
  f.state.globalSound = false;
  f.playerState().chestCol = f.Place(9, 1.6f, 0);
  f.more().ButtonMore();
  EXPECT_TRUE(f.Shown(f.c->chestInventory));
  f.more().ButtonMore();
  EXPECT_FALSE(f.Shown(f.c->chestInventory));
  EXPECT_FALSE(f.Shown(f.c->longInventory));
  EXPECT_EQ(f.Played("chestOpen") + f.Played("chestClose"), 0u);
}

// The chest panel shows the chest the figure touches: walking away closes it (with the closing
// sound when sound is on), the long page stays open, and coming back does not reopen it.
TEST(MoreButton, LeavingTheChestClosesItsPanelButNotThePage) {
  const struct {
    const char* what;
    bool sound;
    float walkTo;  // a second chest stands at 20
  } cases[] = {
      {"away from every chest", true, 10},
      {"to another chest", true, 20},
      {"with sound off", false, 10},
  };
  for (const auto& k : cases) {
    Stations f;
    f.state.globalSound = k.sound;
    Object* chest = f.UnderFeet(Kind::Chest, 0);
    f.UnderFeet(Kind::Chest, 20);
    f.Frames(3);
    ASSERT_EQ(f.playerState().chestCol, ObjRef(chest)) << k.what;
    f.more().ButtonMore();
    ASSERT_TRUE(f.Shown(f.c->chestInventory)) << k.what;

    f.SetPlayer({k.walkTo, 0});
    f.Frames(3);
    EXPECT_FALSE(f.Shown(f.c->chestInventory)) << k.what;
    EXPECT_TRUE(f.Shown(f.c->longInventory)) << k.what;
    EXPECT_EQ(f.Played("chestClose"), k.sound ? 1u : 0u) << k.what;

    f.SetPlayer({0, 0});
    f.Frames(3);
    EXPECT_EQ(f.playerState().chestCol, ObjRef(chest)) << k.what;
    EXPECT_FALSE(f.Shown(f.c->chestInventory)) << k.what;
    // The more button closes the page alone, then opens it with the chest again.
    f.more().ButtonMore();
    EXPECT_FALSE(f.Shown(f.c->longInventory)) << k.what;
    EXPECT_EQ(f.Played("chestClose"), k.sound ? 1u : 0u) << k.what;
    f.more().ButtonMore();
    EXPECT_TRUE(f.Shown(f.c->chestInventory)) << k.what;
  }
}

TEST(DropButton, ThrowsOneOfTheSelectedStackUnlessThePlayerSleeps) {
  const struct {
    bool asleep;
    int32_t left;
    size_t thrown;
  } cases[] = {{false, 3, 1}, {true, 4, 0}};
  for (const auto& k : cases) {
    Stations f;
    f.state.globalInvSelect = 0;
    f.inventory().Set(0, "stone", 4, 6);
    f.playerState().sleep = k.asleep;
    On<DropButton>(f, "DropButton").ButtonDrop();
    EXPECT_EQ(f.inventory().invSize[0], k.left) << k.asleep;
    const std::vector<Object*> loose = f.LooseItems();
    ASSERT_EQ(loose.size(), k.thrown) << k.asleep;
    if (k.thrown) {
      EXPECT_EQ(loose[0]->name, "stoneItem(Clone)");
    }
  }
}

}  // namespace
